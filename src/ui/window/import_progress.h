#pragma once
// Running an SFF import off the window's thread, with a progress dialog and its Cancel
// button once it takes longer than a moment; the window keeps painting meanwhile.

#include <string>

#include "sff/project/sff_import.h"

class QWidget;

// Imports sffPath into folder (ImportSff) on a thread of its own and returns when it has
// ended. The progress dialog ("sffImportProgress") shows after minimumDurationMs.
SffImportResult RunSffImport(QWidget* parent, const std::string& sffPath, const std::string& folder,
                             SffImportSummary* summary, std::string* reason,
                             int minimumDurationMs = 400);
