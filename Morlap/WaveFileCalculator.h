// Morlap's stack machine: one command at a time, given as a list of tokens,
// runs on a stack of wave items. Commands report failure by throwing
// Exception with the failing operation's name; Execute turns that into false.
#pragma once

#include <cstdint>
#include <exception>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/DSP/IProgress.h"
#include "common/WaveUtil/WaveFileEx.h"

namespace Utils {
class CSharedMemory;
}

namespace WaveUtil {

class CWaveFileCalculator {
public:
    using Tokens = std::vector<std::string>;

    class Exception : public std::exception {
    public:
        explicit Exception(const char* name) : m_name(name) {}
        const char* what() const noexcept override { return m_name; }

    private:
        const char* m_name;
    };

    // One command of the language: its name, its token count (name
    // included) and the handler that converts the arguments and runs it.
    struct Command {
        const char* name;
        std::size_t tokens;
        void (*run)(CWaveFileCalculator&, const Tokens&);
    };

    CWaveFileCalculator();
    ~CWaveFileCalculator();
    CWaveFileCalculator(const CWaveFileCalculator&) = delete;
    CWaveFileCalculator& operator=(const CWaveFileCalculator&) = delete;

    // Tokens of one command argument: blanks and tabs separate, double
    // quotes enclose a token (and are dropped); no escape character.
    static Tokens SplitCommandString(const std::string& text);

    // Runs one command; false on any failure (unknown name, wrong token
    // count, the command failed, or it ran out of memory).
    bool Execute(const Tokens& tokens);

    // Decides which of two differing values wins; a target of 0 means keep.
    static bool ChooseCommonValue(std::uint64_t& top, std::uint64_t& second, int option);
    // Brings two items to a common channel count, rate, width (and length).
    bool HarmonizeOperands(CWaveFileEx& top, CWaveFileEx& second, bool monoOnly, bool matchLength) const;

    // The table of every command; the table is the list of what exists.
    static const std::vector<Command>& CommandTable();

    // Argument converters (never fail): integer and real follow the C
    // library's conversions in the "C" locale.
    static std::int64_t ToInteger(const std::string& token);
    static double ToReal(const std::string& token);

    // Options and hooks, set by the front end before the first command.
    int expand = 0;
    int interpolate = 0;
    int accuracy = 0;
    int normalize = 0;
    int stereo = 0;
    DSP::IProgress* progress = nullptr;
    DSP::IProgress* hook = nullptr;
    bool verbose = false;

    // Stack: front() is the top, index 0.
    std::list<CWaveFileEx>& Stack() { return m_stack; }
    const std::list<CWaveFileEx>& Stack() const { return m_stack; }

    // --- commands ---
    void Pop();
    void Duplicate();
    void MoveToTop(std::int64_t index);
    void Generate(double f, std::int64_t n, std::int64_t rate, std::int64_t bits);
    void GenerateLinear(double f, double c, std::int64_t n, std::int64_t rate, std::int64_t bits);
    void GenerateExponential(double f, double r, std::int64_t n, std::int64_t rate, std::int64_t bits);
    void GeneratePulse(std::int64_t type, double f, double r, double c, std::int64_t n, std::int64_t rate,
                       std::int64_t bits);
    void GenerateImpulse(double width, double f, double r, double c, std::int64_t n, std::int64_t rate,
                         std::int64_t bits);
    void GenerateWhiteNoise(double sigma, std::int64_t n, std::int64_t rate, std::int64_t bits);
    void Normalize();
    void Add();
    void Scale(double k);
    void Multiply();
    void Reverse();
    void GetCh(std::int64_t channel);
    void SwapCh();
    void CombineCh();
    void Concatenate();
    void Truncate(std::int64_t front, std::int64_t back);
    void ScaleRate(std::int64_t numerator, std::int64_t denominator);
    void SetSamplesPerSec(std::int64_t rate);
    void ModifySamplesPerSec(std::int64_t rate);
    void Read(const std::string& file);
    void Write(const std::string& file);
    void WriteRaw(const std::string& file);
    void Deserialize(const std::string& name);
    void Serialize(const std::string& name);
    void SerializeRaw(const std::string& name);

    // --- signal processing commands (WaveFileCalculatorDsp.cpp) ---
    void AutoCorrelation();
    void CrossCorrelation();
    void FIRFilter(double low, double high, std::int64_t degree);
    void FIRFilterFFT(double low, double high, std::int64_t degree);
    void AverageFilter(std::int64_t degree);
    void Equalizer(double gain, double frequency, double width);
    void FrequencyFilterLinear(const std::string& file, double smoothing);
    void FrequencyFilterLogarithmic(const std::string& file, double ratio);
    void ColoredNoiseFilter(double dbPerOctave, double minHz, double maxHz);
    void PitchShift(double pitch, std::int64_t frameSize, std::int64_t oversampling);
    void Dirac(double time, double pitch, std::int64_t lambda, std::int64_t quality);
    // The FIR filter kinds; a negative edge means none. False on an empty
    // stack or a design that cannot be made.
    void DoFilter(double low, double high, std::int64_t degree, bool useFFT);
    bool LowPassFilter(double cutoff, std::uint64_t degree, bool useFFT);
    bool HighPassFilter(double cutoff, std::uint64_t degree, bool useFFT);
    bool BandPassFilter(double upper, double lower, std::uint64_t degree, bool useFFT);
    bool BandRejectFilter(double upper, double lower, std::uint64_t degree, bool useFFT);
    void FrequencyFilter(const std::string& file, double value, bool logarithmic);

private:
    CWaveFileEx& Top(const char* name);
    // Pushes an empty item and runs a generator on it; removes it on failure.
    template <class Gen>
    void PushGenerated(const char* name, Gen generate);
    // Runs op on the top item; when it answers false or runs out of memory,
    // the item is removed and the command fails under name.
    template <class Op>
    void ChangeTop(const char* name, Op op);
    // T and S combined into S by a two-operand operation; on failure both go.
    template <class Op>
    void Binary(const char* name, bool monoOnly, bool matchLength, Op op);
    void NormalizeTop(CWaveFileEx& top);
    void WriteTop(const std::string& file, bool raw);
    void SerializeTop(const std::string& name, bool raw);

    std::list<CWaveFileEx> m_stack;
    std::unordered_map<std::string, std::shared_ptr<Utils::CSharedMemory>> m_serialized;
};

} // namespace WaveUtil
