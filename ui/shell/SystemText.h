#pragma once

#include <string>

#include <QString>

// A path as the system's file functions (and the Qt-free modules) take it,
// and their texts back: UTF-8 on Windows, the file name encoding elsewhere.
std::string SystemPath(const QString& path);
QString SystemText(const std::string& text);
