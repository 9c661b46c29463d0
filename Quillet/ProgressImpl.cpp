/*
 * Turns sample positions into whole percents, printed in verbose mode and sent to the parent's
 * channel if one is open. SetPos and Step lead through WriteCurrent to WritePercent, which drops a
 * repeated value. End brings the value to 100, and Finish comes last because it waits for the
 * reader.
 */
#include "Quillet/ProgressImpl.h"

#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"

#include <cstdio>

namespace Quillet {

bool CProgressImpl::OpenChannel(const std::string& name)
{
    return channel_.Open(GenericUtility::Utf8ToWide(name).c_str(), true);
}

void CProgressImpl::End()
{
    WritePercent(100);
    if (verbose_) {
        std::fputs("completed\n", stdout);
        std::fflush(stdout);
    }
}

void CProgressImpl::SetPos(std::uint64_t n)
{
    position_ = static_cast<std::int64_t>(n);
    if (position_ < 0)
        position_ = 0;
    WriteCurrent();
}

void CProgressImpl::Step(std::uint64_t n)
{
    position_ += static_cast<std::int64_t>(n);
    WriteCurrent();
}

// The division rounds down, so 999 of 1000 samples still show 99.
void CProgressImpl::WriteCurrent() { WritePercent(total_ > 0 ? position_ * 100 / total_ : 0); }

void CProgressImpl::WritePercent(std::int64_t percent)
{
    if (percent == lastPercent_)
        return;
    lastPercent_ = percent;
    if (verbose_) {
        std::printf("%d ", static_cast<int>(percent));
        std::fflush(stdout);
    }
    if (IsChannelOpen())
        Utils::ConvertProgressRecord::WritePercent(channel_, static_cast<int>(percent));
}

void CProgressImpl::Finish()
{
    if (!IsChannelOpen())
        return;
    Utils::ConvertProgressRecord::WriteFinal(channel_);
    Utils::ProgressChannel::WaitForReader(channel_, parent_);
}

} // namespace Quillet
