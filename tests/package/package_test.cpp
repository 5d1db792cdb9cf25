// The installed tree and the Debian packages, as an integrator meets them: `cmake --install` into a fresh
// prefix, the example host built against the package there, the installed panel on the installed demo, and
// what the two .deb files hold.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QColor>
#include <QImage>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

// The random number keeps runs side by side out of each other's directories. The caller removes
// the directory.
fs::path TempDir(const std::string& name) {
  std::random_device random;
  const fs::path p = fs::temp_directory_path() / ("pressidor-" + name + "-" + std::to_string(random()));
  fs::create_directories(p);
  return p;
}

// The quotes keep a path with spaces one argument for the shell that Shell starts.
std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Runs the command with its output in *out; gives its exit status.
int Shell(const std::string& command, std::string* out = nullptr) {
  std::string text;
  // Error output is merged into the same pipe, so *out also holds warnings and the reason for a
  // failure. The redirection is appended to the end of the string, so it covers a single command,
  // not a list of them.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  // Without a pipe *out is left as it was. The result -1 also stands for a command shell ended by
  // a signal, so a check against 0 covers both.
  if (!pipe) return -1;
  std::array<char, 4096> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), pipe)) text += buffer.data();
  // The output is read to its end first, so the command cannot block on a full pipe; pclose then
  // waits for it and gives the wait status that is decoded below.
  const int status = ::pclose(pipe);
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The share of pixels of the page's ground in the image's left part, where the page stands: its grey, or the
// light steel of the demo's background picture around it.
double PageGreyShare(const QImage& image, int width) {
  int grey = 0, all = 0;
  // Every fourth pixel in both directions is enough for a share and costs a sixteenth of the
  // reads.
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < std::min(width, image.width()); x += 4, ++all) {
      const QColor c = image.pixelColor(x, y);
      // A pixel counts when neighbouring channels differ by at most 6 and red lies in 150 to 215.
      // So (190, 192, 195) counts, (190, 200, 210) does not for its differences of 10, and white
      // does not for its red of 255.
      grey +=
          std::abs(c.red() - c.green()) <= 6 && std::abs(c.green() - c.blue()) <= 6 && c.red() >= 150 && c.red() <= 215;
    }
  // An image that failed to load has no pixels and gives 0, not a division by zero.
  return all ? static_cast<double>(grey) / all : 0;
}

// Installing is slow, so the suite installs once and its tests share the tree under root_. Each
// test puts its own builds, pictures and state beside the prefix, never inside it, so that the
// others still find the tree as installed.
class InstalledTreeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new fs::path(TempDir("install"));
    std::string out;
    // The status is only stored here. SetUp checks it before each test, so a failed installation
    // fails every test with the installer's output.
    install_status_ = Shell(
        std::string(PRESSIDOR_CMAKE) + " --install " + Quote(PRESSIDOR_BUILD_DIR) + " --prefix " + Quote(Prefix()),
        &out);
    install_output_ = new std::string(out);
  }
  static void TearDownTestSuite() {
    // With an error code, remove_all reports a failure without throwing, so a leftover file does
    // not upset the teardown.
    std::error_code ec;
    fs::remove_all(*root_, ec);
    delete root_;
    delete install_output_;
  }
  void SetUp() override { ASSERT_EQ(install_status_, 0) << *install_output_; }

  static fs::path Prefix() { return *root_ / "prefix"; }
  static fs::path Demo() { return Prefix() / "share/pressidor/demo"; }

  static fs::path* root_;
  static int install_status_;
  static std::string* install_output_;
};
fs::path* InstalledTreeTest::root_ = nullptr;
// Not 0 until the installation has run, so SetUp cannot pass on a status nobody set.
int InstalledTreeTest::install_status_ = -1;
std::string* InstalledTreeTest::install_output_ = nullptr;

TEST_F(InstalledTreeTest, TheHostExampleBuildsAgainstThePackageAndShowsThePage) {
  const fs::path build = *root_ / "host";
  std::string out;
  const std::string launcher = PRESSIDOR_CXX_LAUNCHER;
  ASSERT_EQ(Shell(std::string(PRESSIDOR_CMAKE) + " -S " + Quote(Prefix() / "share/doc/pressidor-dev/examples/host") +
                      " -B " + Quote(build) + " -G Ninja -DCMAKE_PREFIX_PATH=" + Quote(Prefix()) +
                      " -DCMAKE_CXX_COMPILER=" + Quote(PRESSIDOR_CXX) +
                      (launcher.empty() ? "" : " -DCMAKE_CXX_COMPILER_LAUNCHER=" + launcher),
                  &out),
            0)
      << out;
  ASSERT_EQ(Shell(std::string(PRESSIDOR_CMAKE) + " --build " + Quote(build), &out), 0) << out;

  const fs::path shot = *root_ / "host.png";
  ASSERT_EQ(Shell("QT_QPA_PLATFORM=offscreen " + Quote(build / "pressidor-host-example") + " " + Quote(Demo()) +
                      " --screenshot " + Quote(shot),
                  &out),
            0)
      << out;
  const QImage image(QString::fromStdString(shot.string()));
  ASSERT_FALSE(image.isNull());
  // The page at its full 1280 x 1024 beside the host's own widgets.
  EXPECT_GT(image.width(), 1280);
  EXPECT_GE(image.height(), 1024);
  EXPECT_GT(PageGreyShare(image, 1280), 0.2);
}

TEST_F(InstalledTreeTest, TheInstalledPanelRunsOnTheInstalledDemo) {
  for (const bool named : {true, false}) {
    SCOPED_TRACE(named ? "--project named" : "the default project");
    const fs::path shot = *root_ / (named ? "named.png" : "default.png");
    std::string out;
    ASSERT_EQ(Shell("env -u DISPLAY -u WAYLAND_DISPLAY XDG_STATE_HOME=" + Quote(*root_ / "state") + " " +
                        Quote(Prefix() / "bin/pressidor-panel") + (named ? " --project " + Quote(Demo()) : "") +
                        " --screenshot " + Quote(shot),
                    &out),
              0)
        << out;
    EXPECT_EQ(out.find("message:"), std::string::npos) << out;
    // A screenshot changes nothing, so it reads the preset database without asking to write it: no report.
    EXPECT_EQ(out.find("failure reports were written"), std::string::npos) << out;
    // The demo's users.json is the package's, root's and read by all, and its PINs are in the README.
    EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    const QImage image(QString::fromStdString(shot.string()));
    EXPECT_EQ(image.size(), QSize(1280, 1024));
    EXPECT_GT(PageGreyShare(image, 1280), 0.2);
  }
}

// A developer's tree has the trail, alarms and history of every demo run beside the demo's files; none of
// that belongs to the package.
TEST_F(InstalledTreeTest, TheInstalledDemoHoldsNothingAPanelRunWrote) {
  for (const auto& f : fs::recursive_directory_iterator(Demo())) {
    const std::string name = f.path().filename().string();
    EXPECT_FALSE(name.ends_with(".db") || name.find(".db-") != std::string::npos ||
                 name.find(".mdb-") != std::string::npos)
        << f.path();
  }
}

// Root could write into the installed demo, but the panel keeps it as installed, so that a purge leaves nothing
// behind, and says how to run on a copy.
TEST_F(InstalledTreeTest, ThePanelOnTheInstalledDemoIsRefusedForRootTooWithTheCopySteps) {
  std::string out;
  EXPECT_EQ(Shell("env -u WAYLAND_DISPLAY DISPLAY=:none QT_QPA_PLATFORM=offscreen XDG_STATE_HOME=" +
                      Quote(*root_ / "state") + " " + Quote(Prefix() / "bin/pressidor-panel"),
                  &out),
            1)
      << out;
  EXPECT_NE(out.find("cp -r " + fs::canonical(Demo()).string() +
                     " ~/pressidor-demo && chmod 600 ~/pressidor-demo/users.json"),
            std::string::npos)
      << out;
  EXPECT_FALSE(fs::exists(Demo() / "Pressidor/audit.db"));
  EXPECT_FALSE(fs::exists(Demo() / "Pressidor/history.db"));
}

// As a user meets the installed demo, which is root's and read-only for him: a screenshot changes nothing and
// works; the panel itself cannot keep its audit trail there, refuses to start and says what to do.
TEST_F(InstalledTreeTest, AnUnprivilegedUserGetsAScreenshotAndIsToldToCopyTheDemo) {
  if (::geteuid() != 0) GTEST_SKIP() << "runs the installed panel as the account nobody, which needs root";
  constexpr int kNobody = 65534;
  const fs::path home = *root_ / "nobody";
  fs::create_directories(home);
  ASSERT_EQ(::chown(home.c_str(), kNobody, kNobody), 0);
  fs::permissions(*root_, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  const struct {
    const char* name;
    bool named, screenshot;
  } runs[] = {
      {"a screenshot, --project named", true, true},
      {"a screenshot of the default project", false, true},
      {"the panel, --project named", true, false},
      {"the panel on the default project", false, false},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const fs::path shot = home / (std::string(run.named ? "named" : "default") + ".png");
    std::string out;
    // Without a display the panel takes a screenshot; with one it is the panel itself.
    const int status =
        Shell("setpriv --reuid=" + std::to_string(kNobody) + " --regid=" + std::to_string(kNobody) +
                  " --clear-groups env -u DISPLAY -u WAYLAND_DISPLAY HOME=" + Quote(home) + " XDG_STATE_HOME=" +
                  Quote(home / "state") + (run.screenshot ? "" : " DISPLAY=:none QT_QPA_PLATFORM=offscreen") + " " +
                  Quote(Prefix() / "bin/pressidor-panel") + (run.named ? " --project " + Quote(Demo()) : "") +
                  (run.screenshot ? " --screenshot " + Quote(shot) : ""),
              &out);
    EXPECT_EQ(out.find("warning:"), std::string::npos) << out;
    if (run.screenshot) {
      ASSERT_EQ(status, 0) << out;
      EXPECT_EQ(out.find("message:"), std::string::npos) << out;
      EXPECT_EQ(out.find("failure reports were written"), std::string::npos) << out;
      const QImage image(QString::fromStdString(shot.string()));
      EXPECT_EQ(image.size(), QSize(1280, 1024));
      EXPECT_GT(PageGreyShare(image, 1280), 0.2);
    } else {
      EXPECT_EQ(status, 1) << out;
      EXPECT_NE(out.find("cp -r " + fs::canonical(Demo()).string() + " ~/pressidor-demo"), std::string::npos) << out;
    }
  }
  EXPECT_FALSE(fs::exists(Demo() / "Pressidor/audit.db"));
  EXPECT_FALSE(fs::exists(Demo() / "Pressidor/history.db"));
}

// The installed README names the programs as they are on the PATH, and every guide or picture it links to
// stands beside it.
TEST_F(InstalledTreeTest, TheInstalledReadmeNamesInstalledPathsAndItsLinksResolve) {
  const fs::path docs = Prefix() / "share/doc/pressidor";
  const std::string readme = pressidor::testing_support::FileBytes(docs / "README.md");
  ASSERT_FALSE(readme.empty());
  EXPECT_EQ(readme.find("build/apps/"), std::string::npos);
  int links = 0;
  const std::regex link(R"(\]\(([^):#]+)\))");
  for (std::sregex_iterator it(readme.begin(), readme.end(), link), end; it != end; ++it) {
    const std::string target = (*it)[1];
    // The source tree's developer notes, and the host example that pressidor-dev has beside its own documents.
    if (target == "DEVELOPERS.md" || target.rfind("examples/", 0) == 0) continue;
    ++links;
    EXPECT_TRUE(fs::is_regular_file(docs / target)) << target;
  }
  EXPECT_GE(links, 10);
}

// The installed README's broker recipe: the installed tool puts the installed web view, with the installed
// demo's texts, where the broker serves it (before it looks for the broker, which is not there).
TEST_F(InstalledTreeTest, TheInstalledToolPutsTheInstalledWebViewWithTheDemosTexts) {
  const fs::path web = *root_ / "http_dir";
  // Marked, so that the build tree's page, which the tool knows too, cannot pass for it.
  std::ofstream(Prefix() / "share/pressidor/web/index.html", std::ios::app) << "<!-- installed -->\n";
  std::string out;
  Shell(Quote(Prefix() / "bin/pressidor-mqtt") + " publish-demo --broker mqtt://127.0.0.1:1 --variables " +
            Quote(Demo() / "variables.json") + " --web-dir " + Quote(web),
        &out);
  using pressidor::testing_support::FileBytes;
  for (const char* file : {"index.html", "pressidor-web.js", "style.css"}) {
    EXPECT_FALSE(FileBytes(web / file).empty()) << file << ": " << out;
    EXPECT_EQ(FileBytes(web / file), FileBytes(Prefix() / "share/pressidor/web" / file)) << file;
  }
  for (const char* language : {"de", "en", "ar"})
    EXPECT_EQ(FileBytes(web / "texts" / (std::string(language) + ".json")),
              FileBytes(Demo() / "texts" / (std::string(language) + ".json")))
        << language;
}

TEST_F(InstalledTreeTest, EveryProgramHasItsManPage) {
  int programs = 0;
  for (const auto& entry : fs::directory_iterator(Prefix() / "bin")) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pressidor-", 0) != 0) continue;
    ++programs;
    const fs::path page = Prefix() / "share/man/man1" / (name + ".1.gz");
    EXPECT_TRUE(fs::is_regular_file(page)) << page;
    std::string out;
    EXPECT_EQ(Shell("zcat " + Quote(page), &out), 0);
    // The sections of a Debian tool's page, each once.
    for (const char* section :
         {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SH OPTIONS\n", ".SH \"EXIT STATUS\"\n"}) {
      const auto at = out.find(section);
      EXPECT_NE(at, std::string::npos) << name << ": " << section;
      EXPECT_EQ(out.find(section, at + 1), std::string::npos) << name << ": " << section;
    }
  }
  EXPECT_GE(programs, 5);
}

class DebianPackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(TempDir("cpack"));
    output_ = new std::string;
    status_ = Shell(std::string(PRESSIDOR_CPACK) + " --config " +
                        Quote(fs::path(PRESSIDOR_BUILD_DIR) / "CPackConfig.cmake") + " -B " + Quote(*dir_),
                    output_);
    runtime_ = new fs::path;
    development_ = new fs::path;
    for (const auto& entry : fs::directory_iterator(*dir_)) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("pressidor_", 0) == 0 && entry.path().extension() == ".deb") *runtime_ = entry.path();
      if (name.rfind("pressidor-dev_", 0) == 0 && entry.path().extension() == ".deb") *development_ = entry.path();
    }
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    fs::remove_all(*dir_, ec);
    delete dir_;
    delete output_;
    delete runtime_;
    delete development_;
  }
  void SetUp() override {
    ASSERT_EQ(status_, 0) << *output_;
    ASSERT_FALSE(runtime_->empty()) << *output_;
    ASSERT_FALSE(development_->empty()) << *output_;
  }

  static std::string Field(const fs::path& deb, const std::string& field) {
    std::string out;
    EXPECT_EQ(Shell("dpkg-deb -f " + Quote(deb) + " " + field, &out), 0) << out;
    return out;
  }

  static fs::path* dir_;
  static std::string* output_;
  static int status_;
  static fs::path* runtime_;
  static fs::path* development_;
};
fs::path* DebianPackageTest::dir_ = nullptr;
std::string* DebianPackageTest::output_ = nullptr;
int DebianPackageTest::status_ = -1;
fs::path* DebianPackageTest::runtime_ = nullptr;
fs::path* DebianPackageTest::development_ = nullptr;

TEST_F(DebianPackageTest, HoldsWhatAPanelPcAndAHostBuildNeed) {
  std::string files;
  ASSERT_EQ(Shell("dpkg-deb -c " + Quote(*runtime_), &files), 0);
  for (const char* path :
       {"./usr/bin/pressidor-panel", "./usr/bin/pressidor-check", "./usr/bin/pressidor-presets",
        "./usr/lib/x86_64-linux-gnu/pressidor/Pressidor.so", "./usr/share/pressidor/demo/variables.json",
        "./usr/share/pressidor/demo/Pressidor/Pressidor.mdb", "./usr/share/pressidor/demo/Standard/F_Exit_1280.gif",
        "./usr/share/man/man1/pressidor-panel.1.gz", "./usr/share/doc/pressidor/README.md",
        "./usr/share/doc/pressidor/scenarios.md", "./usr/share/doc/pressidor/mqtt.md",
        "./usr/share/doc/pressidor/texts.md", "./usr/share/doc/pressidor/copyright",
        "./usr/share/doc/pressidor/changelog.gz", "./usr/share/pressidor/web/index.html",
        "./usr/share/pressidor/web/pressidor-web.js", "./usr/share/pressidor/web/texts/de.json",
        "./usr/share/doc/pressidor/examples/deploy/mosquitto/pressidor.acl"})
    EXPECT_NE(files.find(std::string(path) + "\n"), std::string::npos) << path;
  const std::string depends = Field(*runtime_, "Depends");
  for (const char* package : {"libqt6widgets6", "libsqlite3-0", "libmdb3", "fonts-dejavu-core", "libmosquitto1"})
    EXPECT_NE(depends.find(package), std::string::npos) << depends;
  // The panel draws Arabic with DejaVu, and a panel PC needs no MQTT client of its own.
  for (const char* suggested : {"fonts-noto-core", "mosquitto-clients"}) {
    EXPECT_EQ(depends.find(suggested), std::string::npos) << depends;
    EXPECT_NE(Field(*runtime_, "Suggests").find(suggested), std::string::npos);
  }

  ASSERT_EQ(Shell("dpkg-deb -c " + Quote(*development_), &files), 0);
  for (const char* path :
       {"./usr/lib/cmake/Pressidor/PressidorConfig.cmake", "./usr/include/pressidor/control/pressidor.h",
        "./usr/include/pressidor/embed/page/project_page.h", "./usr/lib/x86_64-linux-gnu/pressidor/libpressidor_qt.a",
        "./usr/lib/x86_64-linux-gnu/qt6/plugins/designer/libpressidor_designer.so",
        "./usr/share/doc/pressidor-dev/examples/host/main.cpp", "./usr/share/doc/pressidor-dev/copyright",
        "./usr/share/doc/pressidor-dev/changelog.gz"})
    EXPECT_NE(files.find(std::string(path) + "\n"), std::string::npos) << path;
  // Each package keeps to its own documentation folder.
  EXPECT_EQ(files.find("./usr/share/doc/pressidor/"), std::string::npos) << files;
}

// Debian's own check of both packages: any error or warning fails.
TEST_F(DebianPackageTest, LintianFindsNothing) {
  std::string out;
  // In a folder of the test's own: lintian leaves a cache file behind in its TMPDIR.
  const int status = Shell(
      "TMPDIR=" + Quote(*dir_) + " lintian --fail-on error,warning " + Quote(*runtime_) + " " + Quote(*development_),
      &out);
  EXPECT_EQ(status, 0) << out;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    EXPECT_FALSE(line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) << line;
}

}  // namespace
