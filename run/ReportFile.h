#pragma once

#include <string>

// The report that kodrel-run leaves in the program's folder for the window.
// The program runs in that folder and may put anything under the report's
// name: the report is never written through a link, into a FIFO or a
// device, or over another user's file. Each write makes a new file beside it
// and renames it over the report, so the window reads a whole report or
// none.
namespace kodrel::run {

class TReportFile {
public:
    // The folder is opened once, here, and the report written in what was
    // opened (POSIX), whatever is renamed in its place later.
    explicit TReportFile(const std::string& folder);
    ~TReportFile();
    TReportFile(const TReportFile&) = delete;
    TReportFile& operator=(const TReportFile&) = delete;

    // Replaces the report with `text`. False, with the reason in Error(),
    // when something other than a regular file of this user's is under the
    // report's name (a link, a FIFO, a folder), or the folder cannot be
    // written; the report is then left as it is.
    bool Write(const std::string& text);
    const std::string& Error() const { return error_; }

private:
    std::string folder_;
    int descriptor_ = -1;  // POSIX: the folder, opened without following a link
    std::string error_;
};

}  // namespace kodrel::run
