#pragma once
#include <QString>

// The file-name tests of the preview. ext is a file's extension with its dot (".html"); each test
// lower-cases it first and compares exactly.
bool IsPageFileExtension(const QString &ext);
bool IsMediaFileExtension(const QString &ext);
bool IsOfficeDocumentExtension(const QString &ext);
// The extension of a file name with its dot ("report.XLSX" gives ".XLSX"); empty when there is none.
QString FileExtension(const QString &fileName);
