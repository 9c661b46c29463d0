/*
 * Interprets a small command language that works on a stack of wave items. A front end splits text
 * with SplitCommandString and hands the tokens to Execute, which finds the name in CommandTable,
 * converts the remaining tokens to the handler's parameter types and calls it. Handlers share
 * m_stack and go through a few helpers that decide what is left there after a failure:
 * PushGenerated for new items, ChangeTop for edits in place, Binary for two operands. The option
 * fields steer how differing operands are matched and how samples are normalised. Blocks made by
 * the serialising commands are held in m_serialized beyond the command itself.
 */
#include "Morlap/WaveFileCalculator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <stdexcept>
#include <tuple>
#include <type_traits>
#include <utility>

#include "common/GenericUtility/Utf8.h"
#include "common/Utils/SharedMemory.h"

namespace WaveUtil {

CWaveFileCalculator::CWaveFileCalculator() : m_serialized(8) { m_serialized.max_load_factor(1.0f); }

CWaveFileCalculator::~CWaveFileCalculator()
{
    // The blocks first: their readers are done once the run ends.
    m_serialized.clear();
    m_stack.clear();
}

// ---------------------------------------------------------------- tokens

CWaveFileCalculator::Tokens CWaveFileCalculator::SplitCommandString(const std::string& text)
{
    // A quote ends an unquoted token as well as starting a quoted one, so ab"c d"e gives three
    // tokens: ab, c d and e. The pair "" yields an empty token, which still counts towards a
    // command's token count.
    Tokens tokens;
    const auto isSeparator = [](char c) { return c == ' ' || c == '\t'; };
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (true) {
        while (i < n && isSeparator(text[i]))
            ++i;
        if (i >= n)
            break;
        if (text[i] != '"') {
            // The character at i is neither a separator nor a quote here, so end is greater than i
            // and the loop moves forward.
            const std::size_t end = text.find_first_of(" \t\"", i);
            if (end == std::string::npos) {
                tokens.push_back(text.substr(i));
                break;
            }
            tokens.push_back(text.substr(i, end - i));
            i = end;
        } else {
            const std::size_t close = text.find('"', i + 1);
            // Without a closing quote the rest of the text becomes the last token, blanks
            // included. A lone quote at the very end gives an empty token, because substr accepts
            // a start equal to the size.
            if (close == std::string::npos) {
                tokens.push_back(text.substr(i + 1));
                break;
            }
            tokens.push_back(text.substr(i + 1, close - i - 1));
            i = close + 1;
        }
    }
    return tokens;
}

// ---------------------------------------------------------------- arguments

std::int64_t CWaveFileCalculator::ToInteger(const std::string& token)
{
    // strtoll saturates out-of-range values and gives 0 without digits. The
    // program never changes LC_NUMERIC, so this is the "C" locale.
    return std::strtoll(token.c_str(), nullptr, 10);
}

// Text without a number gives 0.0, but strtod also accepts "nan" and "inf", so handlers can
// receive values that fail ordinary comparisons.
double CWaveFileCalculator::ToReal(const std::string& token) { return std::strtod(token.c_str(), nullptr); }

namespace {

// T is the decayed parameter type of a handler. Types other than int64 and double take the last
// branch, so a handler with, say, an int parameter would silently be given a string and fail to
// compile.
template <class T>
T Convert(const std::string& token)
{
    if constexpr (std::is_same_v<T, std::int64_t>)
        return CWaveFileCalculator::ToInteger(token);
    else if constexpr (std::is_same_v<T, double>)
        return CWaveFileCalculator::ToReal(token);
    else
        return token;
}

// Index I + 1 skips the command name in tokens[0]. There is no bounds check here: Execute must
// have compared the token count first.
template <class... A, std::size_t... I>
void CallWith(CWaveFileCalculator& calc, void (CWaveFileCalculator::*fn)(A...),
              const CWaveFileCalculator::Tokens& tokens, std::index_sequence<I...>)
{
    // Converted left to right (braced initialisation fixes the order).
    std::tuple<std::decay_t<A>...> args{Convert<std::decay_t<A>>(tokens[I + 1])...};
    // The tuple owns the converted values, so a const std::string& parameter refers to a copy that
    // lives until the handler returns.
    std::apply([&](auto&... a) { (calc.*fn)(a...); }, args);
}

template <class... A>
constexpr std::size_t TokenCount(void (CWaveFileCalculator::*)(A...))
{
    // The extra one is the command name: Generate has four parameters and therefore needs five
    // tokens.
    return sizeof...(A) + 1;
}

// Fn is a template argument, so there is a separate Run for each handler and its address fits the
// plain function pointer in Command. The lambda exists only to deduce the parameter list A from
// the member pointer.
template <auto Fn>
void Run(CWaveFileCalculator& calc, const CWaveFileCalculator::Tokens& tokens)
{
    [&]<class... A>(void (CWaveFileCalculator::*fn)(A...)) {
        CallWith(calc, fn, tokens, std::index_sequence_for<A...>{});
    }(Fn);
}

// The argument converters of one command, deduced from its signature:
// int64 = integer token, double = real token, string = text token.
template <auto Fn>
CWaveFileCalculator::Command BindArguments(const char* name)
{
    return {name, TokenCount(Fn), &Run<Fn>};
}

} // namespace

const std::vector<CWaveFileCalculator::Command>& CWaveFileCalculator::CommandTable()
{
    using C = CWaveFileCalculator;
    // Built on the first call and then reused. A handler's signature alone sets its token count
    // and conversions, so changing a parameter list changes the command language. Listed handlers
    // must not be overloaded, or the address could not be deduced.
    static const std::vector<Command> table = {
        BindArguments<&C::Pop>("Pop"),
        BindArguments<&C::Duplicate>("Duplicate"),
        BindArguments<&C::MoveToTop>("MoveToTop"),
        BindArguments<&C::Generate>("Generate"),
        BindArguments<&C::GenerateLinear>("GenerateLinear"),
        BindArguments<&C::GenerateExponential>("GenerateExponential"),
        BindArguments<&C::GeneratePulse>("GeneratePulse"),
        BindArguments<&C::GenerateImpulse>("GenerateImpulse"),
        BindArguments<&C::GenerateWhiteNoise>("GenerateWhiteNoise"),
        BindArguments<&C::Normalize>("Normalize"),
        BindArguments<&C::Add>("Add"),
        BindArguments<&C::Scale>("Scale"),
        BindArguments<&C::Multiply>("Multiply"),
        BindArguments<&C::Reverse>("Reverse"),
        BindArguments<&C::GetCh>("GetCh"),
        BindArguments<&C::SwapCh>("SwapCh"),
        BindArguments<&C::CombineCh>("CombineCh"),
        BindArguments<&C::Concatenate>("Concatenate"),
        BindArguments<&C::Truncate>("Truncate"),
        BindArguments<&C::ScaleRate>("ScaleRate"),
        BindArguments<&C::SetSamplesPerSec>("SetSamplesPerSec"),
        BindArguments<&C::ModifySamplesPerSec>("ModifySamplesPerSec"),
        BindArguments<&C::Read>("Read"),
        BindArguments<&C::Write>("Write"),
        BindArguments<&C::WriteRaw>("WriteRaw"),
        BindArguments<&C::Deserialize>("Deserialize"),
        BindArguments<&C::Serialize>("Serialize"),
        BindArguments<&C::SerializeRaw>("SerializeRaw"),
        BindArguments<&C::AutoCorrelation>("AutoCorrelation"),
        BindArguments<&C::CrossCorrelation>("CrossCorrelation"),
        BindArguments<&C::FIRFilter>("FIRFilter"),
        BindArguments<&C::FIRFilterFFT>("FIRFilterFFT"),
        BindArguments<&C::AverageFilter>("AverageFilter"),
        BindArguments<&C::Equalizer>("Equalizer"),
        BindArguments<&C::FrequencyFilterLinear>("FrequencyFilterLinear"),
        BindArguments<&C::FrequencyFilterLogarithmic>("FrequencyFilterLogarithmic"),
        BindArguments<&C::ColoredNoiseFilter>("ColoredNoiseFilter"),
        BindArguments<&C::PitchShift>("PitchShift"),
        BindArguments<&C::Dirac>("Dirac"),
    };
    return table;
}

// ---------------------------------------------------------------- dispatch

bool CWaveFileCalculator::Execute(const Tokens& tokens)
{
    if (verbose) {
        std::fputs("----------------------------------------\n", stdout);
        for (std::size_t i = 0; i < tokens.size(); ++i)
            std::printf("%d : \"%s\"\n", static_cast<int>(i), tokens[i].c_str());
    }
    if (tokens.empty())
        return false;
    const Command* command = nullptr;
    // Names are compared exactly, including case.
    for (const Command& c : CommandTable())
        if (tokens[0] == c.name) {
            command = &c;
            break;
        }
    if (!command)
        return false;
    // Begin runs once the name is known, before the token count is checked, while End runs only
    // after success. A command that fails from here on has a Begin without an End.
    if (hook)
        hook->Begin();
    // The match is exact: Add takes one token, Scale two. CallWith relies on this when it indexes
    // the tokens.
    if (tokens.size() != command->tokens)
        return false;
    // Only these three exception types become false; others pass through to the caller. Failure
    // does not imply an unchanged stack, since ChangeTop and Binary remove their operands.
    try {
        command->run(*this, tokens);
    } catch (const Exception&) {
        return false;
    } catch (const std::bad_alloc&) {
        // A size that cannot be allocated is a failed command, not an abort.
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    if (hook)
        hook->End();
    return true;
}

// ---------------------------------------------------------------- harmonising

bool CWaveFileCalculator::ChooseCommonValue(std::uint64_t& top, std::uint64_t& second, int option)
{
    // Both values are saved, then cleared, so that only the side that must change receives a
    // target. With top 44100 and second 48000, option 0 sets top to 48000 (the larger wins),
    // option 1 sets second to 44100 (the smaller wins) and option 2 refuses. Other option values
    // act like 0.
    const std::uint64_t x = top;
    const std::uint64_t y = second;
    top = 0;
    second = 0;
    if (x == y)
        return true;
    if (option == 2)
        return false;
    if (option == 1) {
        if (x < y)
            second = x;
        else
            top = y;
        return true;
    }
    if (x > y)
        second = x;
    else
        top = y;
    return true;
}

namespace {

// A target of 0 skips its step. A failure halfway leaves the item partly converted, which is
// tolerable because Binary discards both operands when harmonising fails.
bool ApplyTargets(CWaveFileEx& item, std::uint64_t channels, std::uint64_t rate, std::uint64_t bits)
{
    if (channels == 1) {
        if (!item.GetCh(0))
            return false;
    } else if (channels != 0) {
        // Any target above 1 takes this path: the result of GetCh(0) is appended to itself, so
        // both channels carry the same signal.
        if (!item.GetCh(0) || !item.AppendChannel(item))
            return false;
    }
    if (rate != 0 && !item.Resample(rate))
        return false;
    // The range is tested before the cast, because narrowing would otherwise turn 65552 into 16.
    if (bits != 0 && (bits > 0xFFFF || !item.SetBitsPerSample(static_cast<std::uint16_t>(bits))))
        return false;
    return true;
}

// Growing pads the end with silence, shrinking drops samples from the end.
void ResizeChannels(CWaveFileEx& item, std::uint64_t length)
{
    for (CWaveFileEx::Channel& ch : item.channels)
        ch.resize(length, 0.0);
}

} // namespace

// Channels, rate and width are all decided before either item is touched, so a refusal there
// leaves both as they were. Lengths come last and can still be refused after the conversions have
// been made.
bool CWaveFileCalculator::HarmonizeOperands(CWaveFileEx& top, CWaveFileEx& second, bool monoOnly,
                                            bool matchLength) const
{
    std::uint64_t chT = top.format.nChannels;
    std::uint64_t chS = second.format.nChannels;
    if (monoOnly) {
        // Each operand is judged by itself. One that is mono already gets 0 (keep); another is
        // reduced to one channel only with stereo option 1, and any other option refuses it.
        for (std::uint64_t* target : {&chT, &chS}) {
            if (*target == 1) {
                *target = 0;
            } else if (stereo == 1) {
                *target = 1;
            } else {
                return false;
            }
        }
    } else if (!ChooseCommonValue(chT, chS, stereo)) {
        return false;
    }
    std::uint64_t rateT = top.format.nSamplesPerSec;
    std::uint64_t rateS = second.format.nSamplesPerSec;
    if (!ChooseCommonValue(rateT, rateS, interpolate))
        return false;
    std::uint64_t bitsT = top.format.wBitsPerSample;
    std::uint64_t bitsS = second.format.wBitsPerSample;
    if (!ChooseCommonValue(bitsT, bitsS, accuracy))
        return false;
    if (!ApplyTargets(top, chT, rateT, bitsT) || !ApplyTargets(second, chS, rateS, bitsS))
        return false;
    if (matchLength) {
        // Lengths are read only now because resampling changes the number of samples. With lengths
        // 100 and 150 and expand 0, lenT becomes 150 and lenS 0, so the top gains 50 zero samples.
        std::uint64_t lenT = top.GetLength();
        std::uint64_t lenS = second.GetLength();
        if (!ChooseCommonValue(lenT, lenS, expand))
            return false;
        if (lenT != 0)
            ResizeChannels(top, lenT);
        if (lenS != 0)
            ResizeChannels(second, lenS);
    }
    return true;
}

// ---------------------------------------------------------------- helpers

CWaveFileEx& CWaveFileCalculator::Top(const char* name)
{
    // Exception keeps the pointer and not a copy, so name must outlive the throw; the callers here
    // pass string literals. This check also guards front(), which is undefined on an empty list.
    if (m_stack.empty())
        throw Exception(name);
    return m_stack.front();
}

template <class Gen>
void CWaveFileCalculator::PushGenerated(const char* name, Gen generate)
{
    // The item is filled in place on the stack, which avoids moving it afterwards. Whether
    // generate answers false or throws, the new item is removed, so the stack is back to its
    // former state; a thrown exception is passed on for Execute to judge.
    m_stack.emplace_front();
    bool ok = false;
    try {
        ok = generate(m_stack.front());
    } catch (...) {
        m_stack.pop_front();
        throw;
    }
    if (!ok) {
        m_stack.pop_front();
        throw Exception(name);
    }
}

template <class Op>
void CWaveFileCalculator::ChangeTop(const char* name, Op op)
{
    // On an empty stack this throws before anything is removed.
    CWaveFileEx& top = Top(name);
    bool ok = false;
    try {
        ok = op(top);
    } catch (const std::bad_alloc&) {
        ok = false;
    } catch (const std::length_error&) {
        ok = false;
    }
    // A failed op may have left the item half changed, so it is dropped rather than kept. Running
    // out of memory ends the same way, reported under name.
    if (!ok) {
        m_stack.pop_front();
        throw Exception(name);
    }
}

template <class Op>
void CWaveFileCalculator::Binary(const char* name, bool monoOnly, bool matchLength, Op op)
{
    // With fewer than two items nothing is removed; the operands are lost only once work on them
    // has begun.
    if (m_stack.size() < 2)
        throw Exception(name);
    auto second = std::next(m_stack.begin());
    bool ok = false;
    try {
        // Harmonising comes first, since op may assume matching operands. The op must leave its
        // result in the second item, because the top is popped below.
        ok = HarmonizeOperands(m_stack.front(), *second, monoOnly, matchLength) && op(m_stack.front(), *second);
    } catch (...) {
        ok = false;
    }
    if (!ok) {
        // The end of the range is one past second, so both operands go: a stack of T, S, X becomes
        // X.
        m_stack.erase(m_stack.begin(), std::next(second));
        throw Exception(name);
    }
    m_stack.pop_front();
}

void CWaveFileCalculator::NormalizeTop(CWaveFileEx& top)
{
    // Only 1 and 2 are special; the default 0 and any other value end in Normalize(false).
    // WriteTop and SerializeTop use this as well, so they modify the item on the stack, not a
    // copy.
    switch (normalize) {
    case 1:
        top.Clip();
        break;
    case 2:
        top.Normalize(true);
        break;
    default:
        top.Normalize(false);
        break;
    }
}

// ---------------------------------------------------------------- commands

void CWaveFileCalculator::Pop()
{
    // Called only for its check, since pop_front on an empty list is undefined.
    Top("Pop");
    m_stack.pop_front();
}

void CWaveFileCalculator::Duplicate()
{
    // The copy is complete before the stack changes, so running out of memory while copying leaves
    // the stack as it was.
    CWaveFileEx copy = Top("Duplicate");
    m_stack.push_front(std::move(copy));
}

void CWaveFileCalculator::MoveToTop(std::int64_t index)
{
    // A negative index wraps to a huge unsigned value and is caught by the size test below. Index
    // 0 succeeds even on an empty stack.
    const std::uint64_t k = static_cast<std::uint64_t>(index);
    if (k == 0)
        return;
    if (k >= m_stack.size())
        throw Exception("MoveToTop");
    auto it = std::next(m_stack.begin(), static_cast<std::ptrdiff_t>(k));
    // Splicing relinks the node without copying samples. With A, B, C and index 2 the order
    // becomes C, A, B.
    m_stack.splice(m_stack.begin(), m_stack, it);
}

void CWaveFileCalculator::Generate(double f, std::int64_t n, std::int64_t rate, std::int64_t bits)
{
    // Written as a negated comparison so that NaN is replaced by 0 too, not just negative values.
    if (!(f >= 0.0))
        f = 0.0;
    // The fixed 1.0 and 0.0 are the arguments that GenerateExponential and GenerateLinear let the
    // caller set. Negative integers wrap in the casts, so -1 reaches the generator as the largest
    // 64-bit value.
    PushGenerated("Generate", [&](CWaveFileEx& w) {
        return w.GeneratePulse(0, f, 1.0, 0.0, static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(rate),
                               static_cast<std::uint64_t>(bits), progress);
    });
}

void CWaveFileCalculator::GenerateLinear(double f, double c, std::int64_t n, std::int64_t rate, std::int64_t bits)
{
    PushGenerated("GenerateLinear", [&](CWaveFileEx& w) {
        return w.GeneratePulse(0, f, 1.0, c, static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(rate),
                               static_cast<std::uint64_t>(bits), progress);
    });
}

void CWaveFileCalculator::GenerateExponential(double f, double r, std::int64_t n, std::int64_t rate, std::int64_t bits)
{
    PushGenerated("GenerateExponential", [&](CWaveFileEx& w) {
        return w.GeneratePulse(0, f, r, 0.0, static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(rate),
                               static_cast<std::uint64_t>(bits), progress);
    });
}

void CWaveFileCalculator::GeneratePulse(std::int64_t type, double f, double r, double c, std::int64_t n,
                                        std::int64_t rate, std::int64_t bits)
{
    PushGenerated("GeneratePulse", [&](CWaveFileEx& w) {
        // Values outside 0 to 4 become -1 before the narrowing to int; a plain cast could turn
        // 4294967296 into the valid type 0.
        const int t = (type < 0 || type > 4) ? -1 : static_cast<int>(type);
        return w.GeneratePulse(t, f, r, c, static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(rate),
                               static_cast<std::uint64_t>(bits), progress);
    });
}

void CWaveFileCalculator::GenerateImpulse(double width, double f, double r, double c, std::int64_t n, std::int64_t rate,
                                          std::int64_t bits)
{
    PushGenerated("GenerateImpulse", [&](CWaveFileEx& w) {
        return w.GenerateImpulse(width, f, r, c, static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(rate),
                                 static_cast<std::uint64_t>(bits), progress);
    });
}

void CWaveFileCalculator::GenerateWhiteNoise(double sigma, std::int64_t n, std::int64_t rate, std::int64_t bits)
{
    PushGenerated("GenerateWhiteNoise", [&](CWaveFileEx& w) {
        return w.GenerateWhiteNoise(sigma, static_cast<std::uint64_t>(n), static_cast<std::uint64_t>(rate),
                                    static_cast<std::uint64_t>(bits), progress);
    });
}

void CWaveFileCalculator::Normalize() { NormalizeTop(Top("Normalize")); }

void CWaveFileCalculator::Add()
{
    // The call is made on s, so the sum is already in the item that Binary keeps.
    Binary("Add", false, true, [](CWaveFileEx& t, CWaveFileEx& s) { return s.Add(t); });
}

void CWaveFileCalculator::Scale(double k) { Top("Scale").Scale(k); }

void CWaveFileCalculator::Multiply()
{
    Binary("Multiply", false, true, [](CWaveFileEx& t, CWaveFileEx& s) { return s.Multiply(t); });
}

void CWaveFileCalculator::Reverse() { Top("Reverse").Reverse(); }

void CWaveFileCalculator::GetCh(std::int64_t channel)
{
    CWaveFileEx& top = Top("GetCh");
    // A mono item asked for channel 2 with the stereo option 0 stays as it
    // is: with that option mono stands for both channels.
    if (top.channels.size() == 1 && channel == 2 && stereo == 0)
        return;
    // This throws without popping, so unlike a command built on ChangeTop, a refused channel
    // leaves the item on the stack.
    if (!top.GetCh(channel))
        throw Exception("GetCh");
}

void CWaveFileCalculator::SwapCh()
{
    CWaveFileEx& top = Top("SwapCh");
    // With stereo option 0 a mono item stands for two equal channels, so swapping them changes
    // nothing and counts as success. Other options make it a failure.
    if (top.channels.size() == 1) {
        if (stereo == 0)
            return;
        throw Exception("SwapCh");
    }
    if (!top.SwapChannels())
        throw Exception("SwapCh");
}

void CWaveFileCalculator::CombineCh()
{
    // Both operands are mono and equally long by now. The top supplies the first channel and the
    // item below it the second; the swap then moves the result into the item that Binary keeps.
    Binary("CombineCh", true, true, [](CWaveFileEx& t, CWaveFileEx& s) {
        if (!t.AppendChannel(s))
            return false;
        t.Swap(s);
        return true;
    });
}

void CWaveFileCalculator::Concatenate()
{
    // Lengths are not matched, because the operands are joined end to end. The result is built in
    // the top, hence the swap.
    Binary("Concatenate", false, false, [](CWaveFileEx& t, CWaveFileEx& s) {
        if (!t.Concatenate(s))
            return false;
        t.Swap(s);
        return true;
    });
}

void CWaveFileCalculator::Truncate(std::int64_t front, std::int64_t back)
{
    Top("Truncate").Truncate(static_cast<std::uint64_t>(front), static_cast<std::uint64_t>(back));
}

void CWaveFileCalculator::ScaleRate(std::int64_t numerator, std::int64_t denominator)
{
    const std::uint64_t n = static_cast<std::uint64_t>(numerator);
    const std::uint64_t d = static_cast<std::uint64_t>(denominator);
    // Equal values, even 0 and 0, need no resampling, but Top still makes the command fail on an
    // empty stack.
    if (n == d) {
        Top("ScaleRate");
        return;
    }
    ChangeTop("ScaleRate", [&](CWaveFileEx& top) {
        // Tested before the remainders below, which would divide by zero. Returning false makes
        // ChangeTop remove the item.
        if (n == 0 || d == 0)
            return false;
        // Whole-number factors are preferred to a ratio: 6 and 2 give factor 3 with false, 2 and 6
        // give factor 3 with true, and 2 and 3 divide neither way, so the ratio 0.667 is used.
        if (n % d == 0)
            return top.ResampleByFactor(n / d, false, progress);
        if (d % n != 0)
            return top.ResampleByRatio(static_cast<double>(n) / static_cast<double>(d), progress);
        return top.ResampleByFactor(d / n, true, progress);
    });
}

void CWaveFileCalculator::SetSamplesPerSec(std::int64_t rate)
{
    ChangeTop("SetSamplesPerSec",
              [&](CWaveFileEx& top) { return top.SetSamplesPerSec(static_cast<std::uint32_t>(rate)); });
}

void CWaveFileCalculator::ModifySamplesPerSec(std::int64_t rate)
{
    ChangeTop("ModifySamplesPerSec", [&](CWaveFileEx& top) { return top.Resample(static_cast<std::uint64_t>(rate)); });
}

void CWaveFileCalculator::Read(const std::string& file)
{
    PushGenerated("Read", [&](CWaveFileEx& w) { return w.Read(file, progress); });
}

void CWaveFileCalculator::WriteTop(const std::string& file, bool raw)
{
    CWaveFileEx& top = Top("Write");
    // Raw skips normalising only for floating-point items; an integer item is normalised even by
    // WriteRaw.
    if (!(raw && top.format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)) {
        if (progress)
            progress->SetPos(0);
        NormalizeTop(top);
    }
    // The item stays on the stack whether or not the write succeeds, and WriteRaw failures are
    // reported as "Write" too.
    if (!top.Write(file, progress))
        throw Exception("Write");
}

void CWaveFileCalculator::Write(const std::string& file) { WriteTop(file, false); }

void CWaveFileCalculator::WriteRaw(const std::string& file) { WriteTop(file, true); }

void CWaveFileCalculator::Deserialize(const std::string& name)
{
    // Failures carry the name "Read", the same as for the file command.
    PushGenerated("Read", [&](CWaveFileEx& w) {
        Utils::CSharedMemory block;
        if (!block.Open(GenericUtility::Utf8ToWide(name).c_str(), false))
            return false;
        const bool ok = w.Deserialize(block, progress);
        // Closed as soon as the item is loaded, so the item must not depend on the block's memory
        // afterwards.
        block.Close();
        return ok;
    });
}

void CWaveFileCalculator::SerializeTop(const std::string& name, bool raw)
{
    CWaveFileEx& top = Top("Serialize");
    // Refused before the top is touched, not only when the block is made.
    if (!Utils::IsBlockName(GenericUtility::Utf8ToWide(name)))
        throw Exception("Serialize");
    auto block = std::make_shared<Utils::CSharedMemory>();
    // Same rule as in WriteTop: only a raw request on a floating-point item bypasses normalising.
    if (!(raw && top.format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)) {
        if (progress)
            progress->SetPos(0);
        NormalizeTop(top);
    }
    if (!top.Serialize(*block, GenericUtility::Utf8ToWide(name), progress))
        throw Exception("Serialize");
    // Storing the pointer keeps the block alive after the command, until the calculator is
    // destroyed or the name is used again. On reuse the earlier block is released only here, after
    // the new one has been filled.
    m_serialized[name] = block;
}

void CWaveFileCalculator::Serialize(const std::string& name) { SerializeTop(name, false); }

void CWaveFileCalculator::SerializeRaw(const std::string& name) { SerializeTop(name, true); }

} // namespace WaveUtil
