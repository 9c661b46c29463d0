/*
 * Runs one conversion from the command line: it reads the options, opens the decoder and the sink,
 * then copies decoded blocks from one to the other until the stream ends. Progress follows the
 * decoder's position. The output is closed before End and Finish report success, so the parent
 * hears of completion only when the result is ready. Failures return early without that final
 * record.
 */
#include "Quillet/Quillet.h"

#include "Quillet/MP3Decoder.h"
#include "Quillet/OutputSink.h"
#include "Quillet/ProgressImpl.h"

#include <mpg123.h>

#include <cstdio>

namespace Quillet {

void PrintUsage()
{
    std::fputs("Quillet version 1.0.0\n"
               "MP3 decoding by the mpg123 library\n"
               "usage:\n"
               "  Quillet [<option> ...] <MP3 file> <wav file>\n"
               "    convert an MP3 file to a WAV file.\n"
               "    option :\n"
               "      -V : verbose mode\n",
               stderr);
}

int Run(const std::vector<std::string>& args)
{
    if (args.size() < 2) {
        PrintUsage();
        return kExitFailure;
    }
    const std::string& mp3Path = args[args.size() - 2];
    const std::string& output = args[args.size() - 1];
    bool verbose = false;
    bool toSharedMemory = false;
    std::string channelName;
    CProgressImpl progress;
    // The last two arguments are the paths and are not parsed as options. For "-V a.mp3 a.wav" the
    // loop runs once.
    for (std::size_t i = 0; i + 2 < args.size(); ++i) {
        const std::string& a = args[i];
        // Only the first letter after the dash decides, and the channel name follows -P directly:
        // "-Pname" opens "name". The usage text does not list -P.
        if (a.size() < 2 || a[0] != '-' || (a[1] != 'P' && a[1] != 'V')) {
            PrintUsage();
            return kExitFailure;
        }
        if (a[1] == 'V') {
            verbose = true;
            continue;
        }
        toSharedMemory = true;
        channelName = a.substr(2);
        // Without the channel the parent never learns that the block is
        // complete and the block vanishes with this process: a run that
        // cannot report must not claim success.
        if (!progress.OpenChannel(channelName)) {
            std::fprintf(stderr, "failed to open %s\n", channelName.c_str());
            return kExitFailure;
        }
    }
    progress.SetVerbose(verbose);

    if (!InitializeMpg123()) {
        std::fputs("failed to initialize MPG123\n", stderr);
        return kExitFailure;
    }
    CMP3Decoder decoder;
    if (!decoder.Open(mp3Path)) {
        std::fprintf(stderr, "failed to open %s\n", mp3Path.c_str());
        return kExitFailure;
    }
    const WAVEFORMATEX& format = decoder.Format();
    // These details go to stderr, which leaves stdout to the percents.
    if (verbose) {
        long rate = 0;
        int channels = 0, encoding = 0;
        const bool known = mpg123_getformat(decoder.Handle(), &rate, &channels, &encoding) == MPG123_OK;
        std::fprintf(stderr, "Input: %s\n", mp3Path.c_str());
        std::fprintf(stderr, "  %d ch, %d Hz, %s, %lld samples\n", format.nChannels,
                     static_cast<int>(format.nSamplesPerSec), known ? EncodingName(encoding) : "Unknown",
                     static_cast<long long>(decoder.Length()));
        std::fprintf(stderr, "Output: %s\n", output.c_str());
        std::fprintf(stderr, "  %d ch, %d Hz, 16 bit PCM\n", format.nChannels, static_cast<int>(format.nSamplesPerSec));
        if (toSharedMemory)
            std::fprintf(stderr, "Progress: %s\n", channelName.c_str());
    }

    // An unknown length (0 or less) predicts nothing: the block starts with
    // the header alone and grows as the bytes arrive.
    const std::uint64_t predicted =
        toSharedMemory && decoder.Length() > 0 ? static_cast<std::uint64_t>(format.nBlockAlign) * decoder.Length() : 0;
    COutputSink sink;
    if (!sink.Open(output, format, predicted, toSharedMemory)) {
        std::fprintf(stderr, "failed to open %s\n", output.c_str());
        return kExitFailure;
    }

    progress.WritePercent(0);
    // Length and mpg123_tell both count samples per channel, so their ratio is the share decoded.
    // The total must be set before the first position is measured against it.
    progress.SetTotal(decoder.Length() > 0 ? static_cast<std::uint64_t>(decoder.Length()) : 0);
    progress.SetPos(0);
    std::vector<unsigned char>& buffer = decoder.Buffer();
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(decoder.Handle(), buffer.data(), buffer.size(), &done);
        // MPG123_DONE can arrive together with the last bytes, so it is no error here, and the
        // loop ends on it only after they are written.
        if (result != MPG123_OK && result != MPG123_DONE) {
            std::fprintf(stderr, "failed to read %s\n", mp3Path.c_str());
            // Without this the sink's destructor would complete the partial file.
            sink.Abort();
            return kExitFailure;
        }
        if (done == 0)
            break;
        if (!sink.Write(done, buffer.data())) {
            std::fprintf(stderr, "failed to write %s\n", output.c_str());
            sink.Abort();
            return kExitFailure;
        }
        const off_t position = mpg123_tell(decoder.Handle());
        progress.SetPos(position > 0 ? static_cast<std::uint64_t>(position) : 0);
        if (result == MPG123_DONE)
            break;
    }
    // Closing can fail as well, for instance when the finished file is put in place, so success is
    // not reported before it.
    if (!sink.Close()) {
        std::fprintf(stderr, "failed to write %s\n", output.c_str());
        return kExitFailure;
    }
    progress.End();
    // Waits while sink is still alive, so the parent can reach the block before this process lets
    // go of it.
    progress.Finish();
    return 0;
}

} // namespace Quillet
