#include "Morlap/ProgressImpl.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "Morlap/Utf8.h"
#include "common/Utils/SharedMemory.h"

namespace Morlap {

CProgressImpl::CProgressImpl() : m_channel(std::make_unique<Utils::CSharedMemory>()), m_parent(getppid()) {}

CProgressImpl::~CProgressImpl() = default;

bool CProgressImpl::OpenChannel(const std::string& name)
{
    if (name.empty() || name.find('/') != std::string::npos)
        return false;
    return m_channel->Open(Widen(name).c_str(), true);
}

void CProgressImpl::CloseChannel()
{
    m_channel->Close();
}

bool CProgressImpl::IsChannelOpen() const
{
    return m_channel->GetData() != nullptr;
}

void CProgressImpl::WithChannel(const std::function<void(char*, std::uint32_t)>& fn)
{
    Utils::CSharedMemory::Lock lock(*m_channel);
    // Never beyond what this process has mapped, whatever the size word says.
    const std::uint64_t mapped = m_channel->GetMappedDataBytes();
    const std::uint32_t size = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_channel->GetSize(), mapped));
    fn(reinterpret_cast<char*>(m_channel->GetData()), size);
    m_channel->GetWriteEvent().Set();
}

void CProgressImpl::WriteRecord(int count, int index, const std::string& name)
{
    if (!IsChannelOpen())
        return;
    WithChannel([&](char* data, std::uint32_t size) {
        if (size != 0)
            std::snprintf(data, size, "%15d %15d %15d %s", count, index, -1, name.c_str());
    });
    m_lastPercent = -1;
    m_position = ~std::uint64_t{0};
    m_total = 1;
}

bool CProgressImpl::WaitForParent(unsigned pollMs)
{
    if (!IsChannelOpen())
        return true;
    // The wait has no limit while the parent lives; a parent that died (we
    // were handed to another process) will never answer.
    for (;;) {
        const DWORD result = m_channel->GetReadEvent().Wait(pollMs);
        if (result == WAIT_OBJECT_0)
            return true;
        // WAIT_ABANDONED: the channel's creator is gone; WAIT_FAILED: no event.
        if (result != WAIT_TIMEOUT || getppid() != m_parent)
            return false;
    }
}

void CProgressImpl::Begin()
{
    WritePercent(~std::uint64_t{0});
}

void CProgressImpl::End()
{
    WritePercent(100);
    if (verbose) {
        std::fputs("completed\n", stdout);
        std::fflush(stdout);
    }
}

void CProgressImpl::SetTotal(std::uint64_t n)
{
    m_total = n;
}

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
    if (percent == m_lastPercent || !IsChannelOpen())
        return;
    if (verbose) {
        std::printf("%d ", static_cast<int>(percent));
        std::fflush(stdout);
    }
    m_lastPercent = percent;
    WithChannel([&](char* data, std::uint32_t size) {
        // The percent field is bytes 32..46, byte 47 the blank before the name.
        if (size < 48)
            return;
        char field[16];
        std::snprintf(field, sizeof(field), "%15d", static_cast<int>(percent));
        std::memcpy(data + 32, field, 16);
        data[47] = ' ';
    });
}

} // namespace Morlap
