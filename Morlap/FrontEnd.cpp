/*
 * Turns the command line into either a printed summary of one WAV file or a run of commands on a
 * calculator object. Run picks the mode, lets ParseOption set the calculator, the progress object
 * and the global FFTW switch from the leading dash arguments, then splits and executes the
 * remaining arguments one by one. Where a progress channel is open, a record goes out before each
 * command and a closing one after the last. The first option or command that fails ends the run,
 * and its position on the command line becomes the result.
 */
#include "Morlap/FrontEnd.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Morlap/ProgressImpl.h"
#include "Morlap/WaveFileCalculator.h"
#include "common/DSP/FFT.h"
#include "common/WaveUtil/WaveFileEx.h"

namespace Morlap {

namespace {

// The compiler joins these adjacent literals into one string, so a line of output ends only where
// a literal carries its own \n; two long lines are split over two literals for this reason. The
// text is written with fputs, not as a printf format, so a percent sign in it would need no
// doubling. The option letters and their 0 to 2 range mirror the switch in ParseOption and must be
// changed together with it.
const char* const UsageText =
    "usage:\n"
    "  Morlap -f <WAV file>\n"
    "    show information of WAV file\n"
    "  Morlap [<option> ...] <command> [<command> ...]\n"
    "    edit WAV file\n"
    "    option :\n"
    "      -e<0(default)|1|2> : expand option\n"
    "        if two operands have different number of samples,\n"
    "        0: expand sample data according to larger one\n"
    "        1: truncate sample data according to smaller one\n"
    "        2: result in error\n"
    "      -i<0(default)|1|2> : interpolate option\n"
    "        if two operands have different sampling rates,\n"
    "        0: convert sampling rate according to larger one\n"
    "        1: convert sampling rate according to smaller one\n"
    "        2: result in error\n"
    "      -a<0(default)|1|2> : accuracy option\n"
    "        if two operands have different valid bits,\n"
    "        0: arrange valid bits according to larger one\n"
    "        1: arrange valid bits according to smaller one\n"
    "        2: result in error\n"
    "      -s<0(default)|1|2> : stereo option\n"
    "        if two operands have different number of channels,\n"
    "        0: change monaural to stereo by copying 1st (left) ch to 2nd (right) ch\n"
    "        1: change stereo to monaural by removing 2nd (right) ch\n"
    "        2: result in error\n"
    "      -n<0(default)|1|2> : normalize option\n"
    "        0: scale whole data for the max value so as to fit in the value range\n"
    "           only when the max value exceeds it\n"
    "        1: round down those data exceeding the value range\n"
    "        2: always scale whole data for the max value so as to fit in the value range\n"
    "      -Verbose : verbose mode\n"
    "    command :\n"
    "      Read <file name>\n"
    "        stack size : +1\n"
    "        read <file name> and push it on stack top\n"
    "      Write <file name>\n"
    "        stack size : 0\n"
    "        write stack top to <filename>\n"
    "        (stack top will be automatically normalized)\n"
    "      WriteRaw <file name>\n"
    "        stack size : 0\n"
    "        write stack top to <filename> without normalization in the case of IEEE Float\n"
    "        (stack top will be automatically normalized)\n"
    "      Generate <frequency> <samples> <sampling rate> <bits per sample>\n"
    "        stack size : +1\n"
    "        generate monaural sine wave and push it on stack top.\n"
    "        sine wave frequency is <frequency> (Hz) (<= 0 : generate constant 1.0).\n"
    "        number of sample data is <samples>.\n"
    "        sampling rate is <sampling rate> (Hz).\n"
    "        number of valid bits is <bits per sample> (8, 16 : PCM, 32, 64 : IEEE Float).\n"
    "      GenerateLinear <frequency> <frequency increase rate> <samples> <sampling rate> <bits per sample>\n"
    "        stack size : +1\n"
    "        generate monaural linear chirp wave and push it on stack top.\n"
    "        initial frequency is <frequency> (Hz).\n"
    "        rate of frequency increase is <frequency increase rate> (Hz/s).\n"
    "        <samples>, <sampling rate> and <bits per sample> are same as \"Generate\".\n"
    "      GenerateExponential <frequency> <frequency increase rate> <samples> <sampling rate> <bits per sample>\n"
    "        stack size : +1\n"
    "        generate monaural exponential chirp wave and push it on stack top.\n"
    "        initial frequency is <frequency> (Hz).\n"
    "        rate of frequency increase is <frequency increase rate> (times/s).\n"
    "        <samples>, <sampling rate> and <bits per sample> are same as \"Generate\".\n"
    "      GeneratePulse <type> <freq> <freq rate exp> <freq rate linear> <samples> <sampling rate> <bits per sample>\n"
    "        stack size : +1\n"
    "        generate monaural pulse wave and push it on stack top.\n"
    "        <type> ... 0 : sine, 1 : triangle, 2 : square, 3 : sawtooth, 4 : reverse sawtooth\n"
    "        initial frequency is <freq> (Hz).\n"
    "        rate of frequency increase is <freq rate exp> (times/s) and <freq rate linear> (Hz/s).\n"
    "        <samples>, <sampling rate> and <bits per sample> are same as \"Generate\".\n"
    "      GenerateImpulse <width> <freq> <freq rate exp> <freq rate linear> <samples> <sampling rate> <bits per "
    "sample>\n"
    "        stack size : +1\n"
    "        generate monaural impulse wave and push it on stack top.\n"
    "        impulse width is <width> (s)\n"
    "        the other parameters are same as \"GeneratePulse\".\n"
    "      GenerateWhiteNoise <sigma> <samples> <sampling rate> <bits per sample>\n"
    "        stack size : +1\n"
    "        generate monaural white noise and push it on stack top.\n"
    "        generated will be random numbers of normal distribution with standard deviation <sigma>.\n"
    "        <samples>, <sampling rate> and <bits per sample> are same as \"Generate\".\n"
    "      Normalize\n"
    "        stack size : 0\n"
    "        normalize each sample of stack top\n"
    "        (see -n option)\n"
    "      Add\n"
    "        stack size : -1\n"
    "        add each sample of stack top and second\n"
    "      Scale <scale>\n"
    "        stack size : 0\n"
    "        scale each sample of stack top by <scale> times\n"
    "      Multiply\n"
    "        stack size : -1\n"
    "        multiply each sample of stack top and second\n"
    "      AutoCorrelation\n"
    "        stack size : 0\n"
    "        calculate auto correlation of stack top.\n"
    "        the wave format will be IEEE Float 32 bits.\n"
    "      CrossCorrelation\n"
    "        stack size : 0\n"
    "        calculate cross correlation of stack top and second.\n"
    "        the stack top will denote one moving the stack second to + direction,\n"
    "        while the stack second moving to - direction.\n"
    "        the wave formats will be IEEE Float 32 bits.\n"
    "      FIRFilter <cutoff low> <cutoff high> <degree>\n"
    "        stack size : 0\n"
    "        apply FIR filter of (2 * <degree>) degrees.\n"
    "        <cutoff low>  < 0             : low pass filter of cutoff <cuttoff high>\n"
    "        <cutoff high> < 0             : high pass filter of cutoff <cutoff low>\n"
    "        <cutoff low>  < <cutoff high> : band pass filter passing [<cutoff low>, <cutoff high>] \n"
    "        <cutoff high> < <cutoff low>  : band reject filter rejecting [<cutoff high>, <cutoff low>]\n"
    "      FIRFilterFFT <cutoff low> <cutoff high> <degree>\n"
    "        same as \"Filter\" except using FFT (maybe fast).\n"
    "      AverageFilter <degree>\n"
    "        stack size : 0\n"
    "        apply average filter of (2 * <degree>) degrees.\n"
    "        each sample value will be an average of (2 * <degree> + 1) samples.\n"
    "      FrequencyFilterLinear <filter data file name> <smoothing frequency>\n"
    "        stack size : 0\n"
    "        do FFT, apply frequency filter in linear coordinates, and do inverse FFT.\n"
    "        filter data file is a sequence of lines of \"<frequency>, <ratio>, <flat(1) or not(0)>\".\n"
    "        the filter is smoothened around each <frequency> in the range of <smoothing frequency>.\n"
    "      FrequencyFilterLogarithmic <filter data file name> <smoothing frequency ratio>\n"
    "        stack size : 0\n"
    "        do FFT, apply frequency filter in logarithmic coordinates, and do inverse FFT.\n"
    "        filter data file is same as FrequencyFilterLinear.\n"
    "        the filter is smoothened around each <frequency> in the range of <frequency>*<smoothing frequency "
    "ratio>.\n"
    "      ColoredNoiseFilter <dB/octave> <min freq> <max freq>\n"
    "        stack size : 0\n"
    "        apply <dB/octave> filter to the range of <min freq> to <max freq> of stack top.\n"
    "        if the stack top is a white noise, the result will be\n"
    "          -3(dB/octave) : pink noise\n"
    "           0(dB/octave) : white noise (unchanged)\n"
    "           3(dB/octave) : blue noise\n"
    "        etc.\n"
    "      PitchShift <pitch shift> <fft frame size> <oversampling factor>\n"
    "        stack size : 0\n"
    "        do pitch shifting while maintaining duration by phase vocoder.\n"
    "        <pitch shift> (> 0.0) of 1.0 means no change, 2.0 one octave up and 0.5 one octave down.\n"
    "        use STFT of frame size of <fft frame size> (power of 2).\n"
    "        (1 - 1/<oversampling factor>) of the adjacent frames are overlapping each other.\n"
    "      Reverse\n"
    "        stack size : 0\n"
    "        reverse the order of samples\n"
    "      GetCh <channel>\n"
    "        stack size : 0\n"
    "        get <channel>-th channel of stack top\n"
    "      SwapCh\n"
    "        stack size : 0\n"
    "        swap L/R channels of stack top\n"
    "      CombineCh\n"
    "        stack size : -1\n"
    "        combine stack top as L channel and second as R channel\n"
    "      Concatenate\n"
    "        stack size : -1\n"
    "        concatenate stack top and second\n"
    "      Truncate <front> <back>\n"
    "        stack size : 0\n"
    "        truncate front by <front> samples and back by <back> samples of stack top\n"
    "      ScaleRate <numerator> <denominator>\n"
    "        stack size : 0\n"
    "        make number of samples of stack top <numerator>/<denominator> times.\n"
    "        if <numerator>/<denominator> > 1 then playing speed will be slow, and vice versa.\n"
    "        sampling data is interpolated by cubic spline interpolation.\n"
    "      SetSamplesPerSec <samples per sec>\n"
    "        stack size : 0\n"
    "        set samples per sec of the wave format to the specified value.\n"
    "        playing speed will be changed.\n"
    "      ModifySamplesPerSec <samples per sec>\n"
    "        stack size : 0\n"
    "        modify samples per sec of the wave format to the specified value.\n"
    "        playing speed will NOT be changed.\n"
    "        sampling data is interpolated by cubic spline interpolation.\n"
    "      Pop\n"
    "        stack size : -1\n"
    "        pop stack top\n"
    "      Duplicate\n"
    "        stack size : +1\n"
    "        duplicate stack top\n"
    "      MoveToTop <index>\n"
    "        stack size : 0\n"
    "        move <index>-th item to stack top\n"
    "examples:\n"
    "  Morlap \"Read wav1.wav\" \"GetCh 0\" \"Write wav2.wav\"\n"
    "    read the stereo WAV file \"wav1.wav\" and write the L channel to \"wav2.wav\".\n"
    "  Morlap \"Read wav1.wav\" \"Read wav2.wav\" \"Add\" \"Filter 1000 2000 100\" \"Write wav3.wav\"\n"
    "    read the WAV files \"wav1.wav\" and \"wav2.wav\", add them into single WAV data,\n"
    "    apply band pass filter of 200 degrees passing [1000, 2000] (Hz),\n"
    "    and write it to \"wav3.wav\".\n";

// Compares no more than the length of prefix, so text may go on after it. A text shorter than the
// prefix, such as "Prog" against "Progress", differs at its terminator and gives false without
// being read further. An empty prefix matches any text.
bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// Reads the file at path and prints its format to stdout, with errors going to stderr. Returns 0,
// or -1 when there is nothing to describe. It uses neither the calculator nor the progress object,
// so Run can call it before either exists.
int InformationMode(const char* path)
{
    WaveUtil::CWaveFileEx wave;
    // The order of the tests matters: front() may be called only once the channel list is known
    // not to be empty. A file that reads but holds no samples in its first channel is reported as
    // a read error too.
    if (!wave.Read(path, nullptr) || wave.channels.empty() || wave.channels.front().empty()) {
        std::fprintf(stderr, "read error : %s\n", path);
        return -1;
    }
    const WAVEFORMATEX& f = wave.format;
    // Just the two plain tags get a name; whatever other value stands in the header after the read
    // prints as "unknown", and the remaining fields are still shown.
    const char* tag = f.wFormatTag == WAVE_FORMAT_PCM          ? "PCM"
                      : f.wFormatTag == WAVE_FORMAT_IEEE_FLOAT ? "IEEE Float"
                                                               : "unknown";
    // Length of the first channel, not the sum over channels: a stereo file with 44100 samples on
    // each side gives 44100. The type is fixed as unsigned long long to match %llu, whatever the
    // width of size_t.
    const unsigned long long samples = wave.channels.front().size();
    std::printf("%s\n", path);
    std::printf("Format        : %s\n", tag);
    std::printf("Channels      : %d\n", static_cast<int>(f.nChannels));
    std::printf("SamplesPerSec : %u\n", static_cast<unsigned>(f.nSamplesPerSec));
    std::printf("BitsPerSample : %d\n", static_cast<int>(f.wBitsPerSample));
    std::printf("Samples       : %llu\n", samples);
    // Both operands are made double first, as an integer division would drop the fraction: 22050
    // samples at 44100 per second print as 0.500000(s).
    std::printf("Duration      : %f(s)\n", static_cast<double>(samples) / static_cast<double>(f.nSamplesPerSec));
    return 0;
}

// Applies one option; false for an option error.
bool ParseOption(const char* arg, WaveUtil::CWaveFileCalculator& calc, CProgressImpl& progress)
{
    // Steps over the leading dash without testing it; the loop in Run passes only arguments that
    // begin with one. For "-" alone, body is the empty string, which falls through every test
    // below to the false at the end.
    const char* body = arg + 1;
    // Matched as a prefix, unlike the two words below, because the rest of the argument is data
    // for the channel: 8 is the length of "Progress", so body + 8 is what follows it, possibly an
    // empty string.
    if (StartsWith(body, "Progress")) {
        progress.OpenChannel(body + 8); // failure only means: no records
        return true;
    }
    if (std::strcmp(body, "FFTW") == 0) {
        // A global of the DSP code, not a member of calc, so it outlasts this run; Run clears it
        // before reading options.
        DSP::FFTWEnabled = true;
        return true;
    }
    if (std::strcmp(body, "Verbose") == 0) {
        progress.verbose = true;
        calc.verbose = true;
        return true;
    }
    // body[0] is tested first so that body[1] is never read beyond the terminator. "-e" fails here
    // because its second character is the terminator, and "-e3" because 3 is out of range; both
    // end as option errors.
    if (body[0] != '\0' && body[1] >= '0' && body[1] <= '2') {
        // Digits are contiguous in the character set, so '2' - '0' gives 2. The value reaches calc
        // already limited to 0, 1 or 2.
        const int value = body[1] - '0';
        switch (body[0]) {
        case 'e':
            calc.expand = value;
            return true;
        case 'i':
            calc.interpolate = value;
            return true;
        case 'a':
            calc.accuracy = value;
            return true;
        case 'n':
            calc.normalize = value;
            return true;
        case 's':
            calc.stereo = value;
            return true;
        // A digit after an unknown letter, as in "-x1", passes the range test and is turned down
        // here.
        default:
            break;
        }
    }
    return false;
}

} // namespace

// Maps an argument position to an exit code that cannot be taken for success. POSIX systems pass
// on just the low 8 bits of an exit status, so position 256 would otherwise arrive as 0. The upper
// bound of 254 also keeps clear of 255, which is how -1 arrives there. Positions beyond 254 all
// share that code.
int ExitCodeForIndex(int index) { return std::clamp(index, 1, 254); }

// Goes to stderr, so that stdout, when redirected, does not receive the help text.
void PrintUsage()
{
    std::fputs("Morlap 1.0 - WAV command processor\n", stderr);
    std::fputs(UsageText, stderr);
}

// Returns 0 on success, -1 for a missing command line or an unreadable file in information mode,
// and otherwise the clamped argv position of the argument that failed. For example, with "-e1"
// "Read a.wav" "Add", a failing Add stands at position 3 and gives 3.
int Run(int argc, char** argv)
{
    if (argc <= 1) {
        PrintUsage();
        return -1;
    }
    // Holds for exactly "-f" and one path. With more or fewer arguments "-f" is taken as an
    // option, which ParseOption refuses, so the result is 1.
    if (argc == 3 && std::strcmp(argv[1], "-f") == 0)
        return InformationMode(argv[2]);

    // Reset before the options are read, so a second call in the same process does not inherit the
    // setting of the first.
    DSP::FFTWEnabled = false;
    {
        // Declared before calc because calc is given its address below: locals are destroyed in
        // reverse order, so progress outlives its user on the early returns as well.
        CProgressImpl progress;
        WaveUtil::CWaveFileCalculator calc;
        int first = 1;
        // Options end at the first argument without a leading dash; from there on everything is a
        // command, even one that begins with a dash. An empty argument ends them too, since its
        // first character is the terminator.
        for (; first < argc && argv[first][0] == '-'; ++first) {
            if (!ParseOption(argv[first], calc, progress)) {
                std::fprintf(stderr, "option error : %s\n", argv[first]);
                return ExitCodeForIndex(first);
            }
        }
        // Zero when only options were given: the command loop is then skipped and the run still
        // succeeds.
        const int count = argc - first;
        progress.commandCount = count;
        calc.progress = &progress;
        calc.hook = &progress;
        for (int k = 0; k < count; ++k) {
            const char* argument = argv[first + k];
            const WaveUtil::CWaveFileCalculator::Tokens tokens =
                WaveUtil::CWaveFileCalculator::SplitCommandString(argument);
            // Sent before the command runs, so k is the number already finished: three commands
            // give 0, 1 and 2 here and 3 in the closing record. An argument that splits into no
            // tokens is sent with an empty name, as front() needs at least one.
            if (progress.IsChannelOpen())
                progress.WriteRecord(count, k, tokens.empty() ? std::string() : tokens.front());
            if (!calc.Execute(tokens)) {
                std::fprintf(stderr, "command error : %s\n", argument);
                std::fflush(stdout);
                // Later commands are not run, and neither the closing record nor the wait for the
                // parent takes place. first + k is the position in argv, counted the same way as
                // for an option error.
                return ExitCodeForIndex(first + k);
            }
        }
        if (progress.IsChannelOpen()) {
            progress.WriteRecord(count, count, "$");
            // Flushed before the wait, since buffered output would otherwise stay in this process
            // for as long as the parent takes to answer.
            std::fflush(stdout);
            progress.WaitForParent();
        }
        // The channel first, then the interpreter (declared last, destroyed
        // first at the brace): the blocks that Serialize kept close only after
        // the parent has answered the final record.
        progress.CloseChannel();
    }
    // Stands after the brace, so anything the destructors of calc and progress may have printed is
    // flushed as well.
    std::fflush(stdout);
    return 0;
}

} // namespace Morlap
