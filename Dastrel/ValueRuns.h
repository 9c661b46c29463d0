// Values read a run at a time on several threads and handed on in order, so
// that a long dataset is converted without being held whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace Dastrel {

class IValueSource {
public:
    virtual ~IValueSource() = default;
    virtual std::size_t Count() const = 0;
    // Runs begin at multiples of the grain and end at one or at Count().
    virtual std::size_t Grain() const = 0;
    // Values [first, first + count) into out; false where the data hold a
    // fault. Called on several threads at once for runs apart.
    virtual bool Read(std::size_t first, std::size_t count, double* out) const = 0;
    // Values [first, first + count) are not needed again soon: what holds
    // them may give its memory back. They still read.
    virtual void Release(std::size_t /*first*/, std::size_t /*count*/) const {}
};

enum class RunsEnd : std::uint8_t {
    Done,
    SourceFault,   // a run could not be read; later runs were not handed on
    ConsumerFault, // consume answered false
};

// What ForEachRun does with a run it has handed on.
enum class AfterRun : std::uint8_t {
    Keep,
    Release, // the pass is the last over the values
};

// Hands every run of source to consume, in order. consume runs on the calling
// thread while the next runs are read on others.
RunsEnd ForEachRun(const IValueSource& source, const std::function<bool(const double*, std::size_t)>& consume,
                   AfterRun after = AfterRun::Keep);

// True when every value of source reads.
bool AllValuesRead(const IValueSource& source);

} // namespace Dastrel
