#!/bin/sh
# Draws the demo project's pictures into demo/Standard/ with ImageMagick.
# Run from anywhere: demo/tools/make-pictures.sh [backgrounds]. The output is committed, so only
# run it again after changing a drawing here; "backgrounds" draws only the page backdrops.
#
# Key pictures are icons on a transparent ground, about 60 % of the footer's height
# so that the key's text still fits beneath them (footer 108 px high at 1280,
# 81 px at 1024, 63 px at 800). Each icon is drawn once on a 256 x 256 canvas in
# the key grey and scaled down, then the grey is made transparent: edges stay
# smooth on grey keys, which is what the footer shows most of the time.
set -euf  # no globbing: icon drawings pass '?' and similar through word splitting

here=$(cd "$(dirname "$0")" && pwd)
out="$here/../Standard"
mkdir -p "$out"

bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
grey='#C0C0C0'   # the footer key's grey (BGR &HC0C0C0)

# Icon edge in pixels for a width class.
icon_size() {
  case "$1" in
    1280) echo 64 ;;
    1024) echo 48 ;;
    800) echo 38 ;;
  esac
}

# icon NAME SIZE DRAW-ARGS...: draws on the 256 canvas, writes NAME as a GIF of SIZE x SIZE.
icon() {
  name=$1 size=$2
  shift 2
  convert -size 256x256 "xc:$grey" "$@" \
    -filter Lanczos -resize "${size}x${size}" \
    -fuzz 2% -transparent "$grey" -colors 32 "$out/$name"
}

# A wide icon for the machine symbols: 1.5 times the icon edge.
wide_icon() {
  name=$1 size=$2
  shift 2
  width=$((size * 3 / 2))
  convert -size 384x256 "xc:$grey" "$@" \
    -filter Lanczos -resize "${width}x${size}!" \
    -fuzz 2% -transparent "$grey" -colors 32 "$out/$name"
}

letter() {  # letter TEXT POINTSIZE COLOUR [GRAVITY-OFFSET]: a centred glyph
  printf '%s ' -font "$bold" -fill "$3" -pointsize "$2" -gravity center -annotate "${4:-+0+0}" "$1" -gravity northwest
}

draw_help() {
  icon "$1" "$2" -fill '#1F5FA8' -stroke '#0E2F55' -strokewidth 8 -draw 'circle 128,128 128,16' \
    -stroke none $(letter '?' 170 white +0+6)
}
draw_info() {
  icon "$1" "$2" -fill '#1F7A8C' -stroke '#0D3C45' -strokewidth 8 -draw 'circle 128,128 128,16' \
    -stroke none $(letter 'i' 170 white +0+6)
}
draw_print() {
  icon "$1" "$2" -stroke '#202020' -strokewidth 8 \
    -fill white -draw 'rectangle 72,24 184,108' \
    -fill '#4A4F55' -draw 'roundrectangle 24,96 232,196 20,20' \
    -fill white -draw 'rectangle 72,160 184,236' \
    -stroke '#808080' -strokewidth 6 -draw 'line 88,186 168,186' -draw 'line 88,210 168,210' \
    -stroke none -fill '#30C030' -draw 'circle 200,128 200,118'
}
draw_alarm() {
  icon "$1" "$2" -fill '#F0C020' -stroke '#202020' -strokewidth 10 -draw 'polygon 128,20 240,228 16,228' \
    -stroke none -fill '#202020' -draw 'roundrectangle 116,80 140,170 8,8' -draw 'circle 128,200 128,186'
}
draw_save() {
  icon "$1" "$2" -fill '#2A4A7A' -stroke '#10203A' -strokewidth 8 \
    -draw 'polygon 24,24 200,24 232,56 232,232 24,232' \
    -stroke none -fill '#D0D4D8' -draw 'rectangle 72,28 184,96' -fill '#2A4A7A' -draw 'rectangle 150,40 172,86' \
    -fill white -draw 'rectangle 56,136 200,224' \
    -stroke '#A0A0A0' -strokewidth 6 -draw 'line 72,164 184,164' -draw 'line 72,192 184,192'
}
draw_exit() {
  icon "$1" "$2" -fill '#8A5A2A' -stroke '#3A2410' -strokewidth 8 -draw 'rectangle 40,20 144,236' \
    -stroke none -fill '#F0D060' -draw 'circle 124,132 124,122' \
    -fill '#C02020' -stroke '#601010' -strokewidth 6 \
    -draw 'polygon 136,108 188,108 188,72 244,132 188,192 188,156 136,156'
}
draw_engine() {
  # A gear: twelve teeth round a ring, drawn as a star polygon and a hub.
  teeth=$(awk 'BEGIN { pi = atan2(0, -1); s = "";
    for (i = 0; i < 48; i++) { a = i * pi / 24; r = (int(i / 2) % 2 == 0) ? 118 : 92;
      s = s sprintf("%d,%d ", 128 + r * cos(a), 128 + r * sin(a)) } print s }')
  icon "$1" "$2" -fill '#5A6068' -stroke '#202428' -strokewidth 6 -draw "polygon $teeth" \
    -fill "$grey" -draw 'circle 128,128 128,92' -fill '#5A6068' -stroke none -draw 'circle 128,128 128,112'
}
draw_page_up() {
  icon "$1" "$2" -fill '#2060B0' -stroke '#102850' -strokewidth 8 \
    -draw 'polygon 128,24 232,124 184,124 128,70 72,124 24,124' \
    -draw 'polygon 128,120 232,220 184,220 128,166 72,220 24,220'
}
draw_page_down() {
  icon "$1" "$2" -fill '#2060B0' -stroke '#102850' -strokewidth 8 \
    -draw 'polygon 128,232 232,132 184,132 128,186 72,132 24,132' \
    -draw 'polygon 128,136 232,36 184,36 128,90 72,36 24,36'
}
draw_login() {  # draw_login FILE SIZE LEVEL: a padlock, closed at level 0, open above, with the level on its body
  # The shackle is a closed loop whose lower part the body hides; an open lock lifts it and
  # cuts its right leg short. (Stroked arcs come out with a chord in this ImageMagick.)
  if [ "$3" = 0 ]; then lift=0,0 gap='rectangle 0,0 0,0'; else lift=-20,-30 gap='rectangle 148,60 180,112'; fi
  icon "$1" "$2" -fill none -stroke '#505860' -strokewidth 22 \
    -draw "translate $lift roundrectangle 72,20 184,220 56,56" \
    -stroke none -fill "$grey" -draw "$gap" \
    -fill '#D8A820' -stroke '#6A5010' -strokewidth 8 -draw 'roundrectangle 40,112 216,240 18,18' \
    -stroke none $(letter "$3" 120 '#202020' +0+50)
}
draw_machine() {  # draw_machine FILE SIZE LETTER: a press frame with the machine's letter
  wide_icon "$1" "$2" -fill '#3A6EA5' -stroke '#1A3050' -strokewidth 8 \
    -draw 'rectangle 24,20 120,236' -draw 'rectangle 24,20 360,64' -draw 'rectangle 264,20 360,236' \
    -fill '#8090A0' -draw 'rectangle 150,64 234,150' -fill '#404850' -draw 'rectangle 120,200 264,236' \
    -stroke none $(letter "$3" 110 white -120+20)
}

# The page's backdrop: calm brushed steel round the page grey, so that the labels' text sits quietly on it, a
# shade darker towards the footer. The design's white heading gets a dark band of its own (from 1560 to
# 2235 twips, where the frame begins: y 104 to 149 at 1280) that keeps it above 4.5:1 against its ground,
# with a light line where the band meets the page. Few colours keep the uncompressed BMP small.
band='#23303E'   # heading band: white on it is 12:1
background() {
  width=$1 height=$2
  top=$((1560 * height / 15360)) bottom=$((2235 * height / 15360 - 1))
  convert -seed 1 -size "${width}x${height}" gradient:'#C8C9CA-#B8BABC' \
    \( -size "${width}x${height}" xc:gray50 +noise Gaussian -colorspace Gray -motion-blur 0x40+0 -level 30%,70% \) \
    -compose Mathematics -define compose:args=0,0.12,1,-0.06 -composite \
    -fill "$band" -draw "rectangle 0,$top $((width - 1)),$bottom" \
    -fill '#8A96A3' -draw "rectangle 0,$bottom $((width - 1)),$bottom" \
    -dither FloydSteinberg -colors 64 -type Palette -compress None BMP3:"$out/service_$width.bmp"
}

# "backgrounds" draws only the backdrops.
if [ "${1:-all}" = backgrounds ]; then
  background 800 600
  background 1024 768
  background 1280 1024
  echo "backgrounds written to $out"
  exit 0
fi

for r in 800 1024 1280; do
  s=$(icon_size "$r")
  icon "empty_$r.gif" "$s"
  draw_exit "F_Exit_$r.gif" "$s"
  draw_engine "F_engine_$r.gif" "$s"
  draw_page_up "F_PageUp_$r.gif" "$s"
  draw_page_down "F_PageDown_$r.gif" "$s"
  draw_help "F_Help_$r.gif" "$s"
  draw_info "F_Info_$r.gif" "$s"
  draw_print "F_Print_$r.gif" "$s"
  draw_alarm "F_Alarm_$r.gif" "$s"
  draw_save "F_Save_$r.gif" "$s"
  for level in 0 1 2 3 4 5; do draw_login "F_login${level}_$r.gif" "$s" "$level"; done
  draw_machine "Machinesymbol_A_$r.gif" "$s" A
  draw_machine "Machinesymbol_B_$r.gif" "$s" B
done
background 800 600
background 1024 768
background 1280 1024

# Accept and discard: the page names Windows metafiles, which Qt cannot read. Each .wmf is a valid empty
# metafile (header and end record only); the PNG beside it is what the footer shows.
for name in OK ESC; do
  # 9-word header: type 1, header size 9, version 0x0300, size 12 words, no objects, max record 3; then EOF.
  printf '\001\000\011\000\000\003\014\000\000\000\000\000\003\000\000\000\000\000\003\000\000\000\000\000' \
    >"$out/$name.wmf"
done
convert -size 256x256 "xc:$grey" -fill none -stroke '#188A18' -strokewidth 44 -draw 'polyline 36,136 100,200 224,60' \
  -filter Lanczos -resize 48x48 -fuzz 2% -transparent "$grey" -colors 32 -define png:exclude-chunk=date,time "$out/OK.png"
convert -size 256x256 "xc:$grey" -fill none -stroke '#C02020' -strokewidth 44 -draw 'line 48,48 208,208' \
  -draw 'line 208,48 48,208' -filter Lanczos -resize 48x48 -fuzz 2% -transparent "$grey" -colors 32 -define png:exclude-chunk=date,time "$out/ESC.png"

echo "pictures written to $out"
