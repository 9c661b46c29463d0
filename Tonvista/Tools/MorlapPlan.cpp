/*
 * Turns a finished plan into calls on the job. The curve goes over before the steps, and each step
 * then becomes one job call, in the order the plan holds them.
 */
#include "Tools/MorlapPlan.h"

#include "ChildTools/MorlapJob.h"
#include "platform/core/Numbers.h"

namespace Dialog {

// Only quote marks get a backslash, so say "hi" comes out as "say \"hi\"".
std::string MorlapPlan::QuoteCommand(const std::string& text)
{
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

void ApplyMorlapPlan(const MorlapPlan& plan, CMorlapJob& job)
{
    job.Begin(plan.options);
    if (plan.equalizer) {
        // Only the points matter: the runner writes them as Morlap's filter file.
        auto filter = std::make_unique<DSP::CFrequencyFilter>(0, 0.0, true);
        for (const EqualizerPoint& p : *plan.equalizer)
            filter->AddPoint(p.frequency, p.ratio, p.flat);
        job.equalizerFilter = std::move(filter);
    }
    for (const MorlapStep& step : plan.steps) {
        switch (step.kind) {
        case MorlapStep::Kind::Input:
            job.AddInput(step.dataIndex);
            break;
        case MorlapStep::Kind::Command:
            job.AddCommand(step.text);
            break;
        case MorlapStep::Kind::Output:
            job.AddOutput(static_cast<unsigned>(step.output), step.raw);
            break;
        // The path gets its own quote marks first, and QuoteCommand then escapes them, so the
        // whole command stays one argument. The smoothing is written with six decimals: 0.5
        // becomes 0.500000.
        case MorlapStep::Kind::Equalizer:
            job.AddCommand(MorlapPlan::QuoteCommand("FrequencyFilterLogarithmic \"" + job.GetEqualizerCsvPath() +
                                                    "\" " + platform::FormatC("%f", step.smoothing)));
            break;
        }
    }
}

} // namespace Dialog
