#pragma once
// Everything outside the component that one thread of the host shares among all its instances.

#include "platform/database.h"
#include "platform/error_reporter.h"
#include "platform/file_system.h"
#include "platform/hmi_variables.h"
#include "platform/message_box.h"
#include "platform/picture.h"
#include "platform/project_service.h"

namespace pressidor {

struct Platform {
  HmiVariables& variables;
  ProjectService& project;
  ErrorReporterFactory& reporters;
  MessageBox& messages;
  FileSystem& files;
  PictureLoader& pictures;
  DatabaseEngine& database;
};

}  // namespace pressidor
