// How long operations in the analyser report progress to its progress window.
#pragma once

#include <cstdint>

namespace GenericUtility {

class CProgressListener {
public:
    virtual void BeginStep(std::int64_t units) = 0;
    // False once the user has cancelled.
    virtual bool Progress(std::int64_t position) = 0;
    virtual void EndStep() = 0;
    virtual ~CProgressListener() = default;
};

} // namespace GenericUtility
