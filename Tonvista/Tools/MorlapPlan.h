// What a Morlap tool asks of the job, before it touches the job: the option
// arguments, then the inputs, commands and outputs in the order Morlap runs
// them. The tool builders fill a plan from dialog state alone, so their
// tables are tested without a job; ApplyMorlapPlan hands the plan over.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CMorlapJob;

namespace Dialog {

struct MorlapStep {
    enum class Kind {
        Input,     // CMorlapJob::AddInput of dataIndex
        Command,   // CMorlapJob::AddCommand of text, quote marks included
        Output,    // CMorlapJob::AddOutput of output, raw
        Equalizer, // "FrequencyFilterLogarithmic" of the job's equaliser file, smoothing
    };
    Kind kind = Kind::Command;
    std::string text;
    std::uint64_t dataIndex = 0;
    int output = 1;
    bool raw = false;
    double smoothing = 0;

    bool operator==(const MorlapStep&) const = default;
};

// One point of the equaliser curve (frequency in Hz, gain ratio, flat).
struct EqualizerPoint {
    double frequency = 0;
    double ratio = 1;
    bool flat = false;
    bool operator==(const EqualizerPoint&) const = default;
};

struct MorlapPlan {
    std::vector<std::string> options;
    std::vector<MorlapStep> steps;
    // The equaliser curve the job takes over (written as a file before the run).
    std::optional<std::vector<EqualizerPoint>> equalizer;

    void Input(std::uint64_t dataIndex) { steps.push_back({MorlapStep::Kind::Input, {}, dataIndex}); }
    // A command stored as it stands (a bare word, or already quoted).
    void Bare(std::string text) { steps.push_back({MorlapStep::Kind::Command, std::move(text)}); }
    // A command that is one argument in quote marks.
    void Quoted(const std::string& text) { Bare(QuoteCommand(text)); }
    void Output(int k, bool raw) { steps.push_back({MorlapStep::Kind::Output, {}, 0, k, raw}); }

    // The command as Morlap's single argument: quote marks at each end, an
    // inner quote mark written as backslash and quote mark.
    static std::string QuoteCommand(const std::string& text);
};

// CMorlapJob::Begin with the options, then the steps in order; the
// equaliser curve, when there is one, goes to the job first.
void ApplyMorlapPlan(const MorlapPlan& plan, CMorlapJob& job);

} // namespace Dialog
