// The main window's side of the child tools: the one Morlap job it holds
// for its life, its runs under a progress window with their messages, and
// the MP3 and UFF imports with their file dialogs. The window reaches it
// through two small interfaces to its data list, so this needs no window
// internals.
#pragma once

#include "ChildTools/EditJobRun.h"
#include "ChildTools/ImportData.h"
#include "ChildTools/MorlapJob.h"
#include "ChildTools/Mp3Import.h"

#include <functional>
#include <string>
#include <vector>

class CWnd;

namespace Dialog {

class CChildToolRuns {
public:
    CChildToolRuns(CWnd& owner, Utils::IEditJobData& editData, Utils::IImportData& importData);

    // Sets the folders once the window initialises: the children are found
    // in the tool folder.
    void Initialise(const std::string& toolFolder, const std::string& workFolder);
    CMorlapJob& GetJob() { return job; }

    // Whether the debug console is on (verbose children writing into the
    // terminal), asked at each run so that a switch made meanwhile counts.
    std::function<bool()> console = [] { return false; };

    // Runs the filled job; failures are shown in message boxes. An empty
    // dataName1 loads the result as "<caption>".
    void RunEditJob(const std::string& caption, const std::string& dataName1, const std::string& dataName2 = {});
    // Empty: the file dialog asks. A call while an import runs waits for it.
    void ImportMp3Files(std::vector<std::string> paths);
    // Empty: the file dialog asks. A path that is no regular file is
    // refused at once, as the WAV open refuses it.
    void ImportUffFile(std::string path);

private:
    // Paths that are no regular file are refused at once, as the WAV open refuses them.
    void RunMp3Import(std::vector<std::string> paths);
    void Show(const std::string& text);

    CWnd& owner;
    Utils::IEditJobData& editData;
    Utils::IImportData& importData;
    CMorlapJob job;
    Utils::CMp3ImportQueue mp3Queue;
};

} // namespace Dialog
