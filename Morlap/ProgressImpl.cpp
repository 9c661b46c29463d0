/*
 * Turns a command's position into whole percents and passes them to the parent through shared
 * memory. WriteRecord starts a command's record and resets the count; Begin, SetPos, Step and End
 * then go through WritePercent, which prints percents only while the channel is open.
 */
#include "Morlap/ProgressImpl.h"

#include <cstdio>
#include <cstring>

#include "common/GenericUtility/Utf8.h"
#include "common/Utils/ProgressChannel.h"
#include "common/Utils/SharedMemory.h"

namespace Morlap {

CProgressImpl::CProgressImpl() : m_channel(std::make_unique<Utils::CSharedMemory>()) {}

// Defined here because unique_ptr needs the complete CSharedMemory to delete it, and the header
// only declares that class.
CProgressImpl::~CProgressImpl() = default;

bool CProgressImpl::OpenChannel(const std::string& name)
{
    return m_channel->Open(GenericUtility::Utf8ToWide(name).c_str(), true);
}

void CProgressImpl::CloseChannel() { m_channel->Close(); }

bool CProgressImpl::IsChannelOpen() const { return m_channel->GetData() != nullptr; }

void CProgressImpl::WriteRecord(int count, int index, const std::string& name)
{
    if (!IsChannelOpen())
        return;
    Utils::EditProgressRecord::Write(*m_channel, count, index, -1, name);
    // Matches the -1 just written, so a following Begin, whose all-ones value also converts to -1,
    // writes nothing.
    m_lastPercent = -1;
    m_position = ~std::uint64_t{0};
    m_total = 1;
}

bool CProgressImpl::WaitForParent(unsigned pollMs)
{
    return Utils::ProgressChannel::WaitForReader(*m_channel, m_parent, pollMs);
}

void CProgressImpl::Begin() { WritePercent(~std::uint64_t{0}); }

void CProgressImpl::End()
{
    WritePercent(100);
    if (verbose) {
        std::fputs("completed\n", stdout);
        std::fflush(stdout);
    }
}

// Keeps the position: without SetPos(0) after WriteRecord, Step(50) wraps from all ones to 49.
void CProgressImpl::SetTotal(std::uint64_t n) { m_total = n; }

void CProgressImpl::SetPos(std::uint64_t n)
{
    m_position = n;
    // Nothing to do (an empty sound) has no percent; End reports 100.
    if (m_total != 0)
        WritePercent(m_position * 100 / m_total);
}

void CProgressImpl::Step(std::uint64_t n)
{
    m_position += n;
    if (m_total != 0)
        WritePercent(m_position * 100 / m_total);
}

void CProgressImpl::WritePercent(std::uint64_t p)
{
    const std::int64_t percent = static_cast<std::int64_t>(p);
    // Skips repeats: positions 1010 and 1019 of 2000 both round down to 50.
    if (percent == m_lastPercent || !IsChannelOpen())
        return;
    if (verbose) {
        std::printf("%d ", static_cast<int>(percent));
        std::fflush(stdout);
    }
    m_lastPercent = percent;
    Utils::EditProgressRecord::WritePercent(*m_channel, static_cast<int>(percent));
}

} // namespace Morlap
