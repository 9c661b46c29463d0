// What a child run needs of its progress window: the listener, the message
// line and whether the user cancelled. The progress window implements it;
// tests use a scripted one.
#pragma once

#include "common/GenericUtility/ProgressListener.h"

#include <string>

namespace Utils {

class IRunProgress : public GenericUtility::CProgressListener {
public:
    virtual void SetMessage(const std::string& text) = 0;
    virtual bool IsCancelled() const = 0;
    virtual void SetStepCount(std::int64_t count) = 0;
};

} // namespace Utils
