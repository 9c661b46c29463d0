// MP3 files through the Quillet child: each decoded into a shared-memory
// block and loaded as a new unsaved data item. Imports that arrive while one
// runs (files forwarded from another instance while the progress window
// pumps messages) wait behind it.
#pragma once

#include "ChildTools/ChildRunner.h"
#include "ChildTools/ImportData.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace Utils {

// What the import's channel name starts with; the process id follows.
inline constexpr char kMp3ChannelRoot[] = "$Korvex_MP3$";
// "$Korvex_MP3$<pid>": the progress channel of one import.
std::string Mp3ChannelName();
// "$Korvex$<pid>.wav": Quillet's output block.
std::string Mp3OutputBlockName();

// The command for one file. The shown command line keeps an empty place
// where "-V" goes without verbose output; the argument vector carries the
// MP3 path as it is, whatever characters it holds.
ChildCommand MakeQuilletCommand(const std::string& toolPath, bool verbose, const std::string& mp3Path);

struct Mp3ImportSettings {
    std::string toolPath;
    bool console = false; // the debug console: "-V" and the child's output shown
    std::string caption;  // for message 41
};

// Imports the files in order under `progress`, which the caller started with
// one step per file. A cancel ends the import; files loaded before stay.
ImportReport ImportMp3Files(const std::vector<std::string>& paths, const Mp3ImportSettings& settings, IImportData& data,
                            IRunProgress& progress);

// Runs imports one at a time: one asked for while another runs is kept and
// run when that one ends.
class CMp3ImportQueue {
public:
    using Runner = std::function<void(const std::vector<std::string>&)>;
    explicit CMp3ImportQueue(Runner runner) : runner_(std::move(runner)) {}

    void Import(std::vector<std::string> paths);
    bool IsRunning() const { return running_; }

private:
    Runner runner_;
    bool running_ = false;
    std::deque<std::vector<std::string>> pending_;
};

} // namespace Utils
