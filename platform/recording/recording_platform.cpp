/*
 * Supplies the table of service objects and their members against which failure names can be
 * checked before a run. Its strings have to agree with the object and member names that the
 * recording classes pass to the recorder, so a renamed member must be changed in both places.
 */
#include "platform/recording/recording_platform.h"

namespace pressidor {

const std::map<std::string, std::vector<std::string>>& RecordingServiceMembers() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::map<std::string, std::vector<std::string>> members = {
      {"ProjectService", {"ProjectFilePath", "QueryEntryPermitted"}},
      {"ErrorReporterFactory", {"Create"}},
      {"ErrorReporter", {"ErrMessage", "CloseMe"}},
      {"MessageBox", {"Show"}},
      {"FileSystem", {"IsOrdinaryFile", "WhyNoOrdinaryFile", "OpenText", "ReadLine"}},
      {"PictureLoader", {"Load"}},
      {"Container",
       {"Width", "Height", "TwipsPerPixelX", "TwipsPerPixelY", "ComponentFilePath", "AutoRedraw", "Line", "Box",
        "Picture"}},
      {"DatabaseEngine", {"OpenDatabase"}},
      {"Database", {"OpenPresets", "BeginTrans", "CommitTrans", "Rollback", "Close"}},
      {"Recordset",
       {"EOF", "MoveNext", "Field", "Bookmark", "MoveToBookmark", "Edit", "SetField", "ExpectField", "Update",
        "Close"}},
      {"UserDirectory", {"Users", "CheckSecret"}},
      {"AuditTrail", {"Append", "FailedLoginsSinceSuccess"}},
      {"Printer", {"PrintScreen"}},
  };
  return members;
}

}  // namespace pressidor
