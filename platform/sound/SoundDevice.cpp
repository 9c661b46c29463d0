// Device lists and device creation over the back ends.
#include "platform/sound/SoundDevice.h"
#include "platform/core/Guid.h"
#include "platform/sound/SoundBackends.h"
#include "platform/sound/SoundRing.h"

namespace platform {

using namespace sound_detail;

namespace {

// The xor comes before the multiply, which is what makes this FNV-1a and not FNV-1. The seed is a
// parameter so that SoundDeviceGuid can draw two hashes from one text. Bytes are taken as
// unsigned, since a negative char would sign-extend and disturb the upper bits of h.
std::uint64_t Fnv1a(const std::string& text, std::uint64_t seed)
{
    std::uint64_t h = seed;
    for (unsigned char c : text) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

// Null and all zero both ask for the default device; once this is false, Create may dereference
// the pointer.
bool IsZero(const GUID* g) { return !g || *g == GUID_NULL; }

HRESULT Enumerate(bool capture, SoundEnumCallback callback, void* context)
{
    if (!callback) {
        return E_INVALIDARG;
    }
    std::vector<ServerDevice> devices;
    HRESULT hr = PulseList(capture, devices);
    bool server = SUCCEEDED(hr);
    // With the virtual device on, a failed server query does not end the listing: the default
    // entry still works, because Create falls back to the virtual device.
    if (!server && !VirtualEnabled()) {
        return hr;
    }
    // The default device comes first, as the system's own list does.
    const wchar_t* defaultName = capture ? L"Default capture device" : L"Default playback device";
    if (!callback(nullptr, defaultName, L"", context)) {
        return S_OK;
    }
    // The GUID and strings passed on here are locals of one loop pass, so a callback that wants to
    // keep them must copy them.
    for (const auto& d : devices) {
        GUID g = SoundDeviceGuid(capture, d.name);
        std::wstring desc = WidenUtf8(d.description.empty() ? d.name : d.description);
        std::wstring module = WidenUtf8(d.name);
        if (!callback(&g, desc.c_str(), module.c_str(), context)) {
            return S_OK;
        }
    }
    if (VirtualEnabled()) {
        GUID g = SoundDeviceGuid(capture, kVirtualName);
        std::wstring module = WidenUtf8(kVirtualName);
        callback(&g, capture ? L"Virtual capture device" : L"Virtual playback device", module.c_str(), context);
    }
    return S_OK;
}

// The server name behind a GUID; false when no listed device has it.
bool ResolveName(bool capture, const GUID& guid, std::string& name, bool& isVirtual)
{
    isVirtual = false;
    if (VirtualEnabled() && SoundDeviceGuid(capture, kVirtualName) == guid) {
        isVirtual = true;
        return true;
    }
    // A hash cannot be turned back into a name, so the current list is hashed again, entry by
    // entry, until one matches.
    std::vector<ServerDevice> devices;
    if (FAILED(PulseList(capture, devices))) {
        return false;
    }
    for (const auto& d : devices) {
        if (SoundDeviceGuid(capture, d.name) == guid) {
            name = d.name;
            return true;
        }
    }
    ReportSoundError(std::string(capture ? "capture" : "playback") + ": the device " + GuidToString(guid) +
                     " is not present");
    return false;
}

// For the default device name stays empty, which the server back end takes as its own default. A
// device asked for by GUID is not replaced by another: if it cannot be resolved or opened, the
// call fails and the caller gets the error.
template <class Device>
HRESULT Create(bool capture, const GUID* device, std::unique_ptr<Device>& out,
               HRESULT (*pulseCreate)(const std::string&, std::unique_ptr<Device>&),
               HRESULT (*virtualCreate)(std::unique_ptr<Device>&))
{
    out.reset();
    std::string name;
    if (!IsZero(device)) {
        bool isVirtual = false;
        if (!ResolveName(capture, *device, name, isVirtual)) {
            return SOUND_E_NODRIVER;
        }
        if (isVirtual) {
            return virtualCreate(out);
        }
    }
    HRESULT hr = pulseCreate(name, out);
    // Without a server the default device is the virtual one, when it is on.
    if (FAILED(hr) && IsZero(device) && VirtualEnabled()) {
        return virtualCreate(out);
    }
    return hr;
}

} // namespace

GUID SoundDeviceGuid(bool capture, const std::string& serverName)
{
    // The prefix gives a capture and a playback device of the same name different GUIDs. Changing
    // the key, seeds or layout below would orphan GUIDs that callers have stored.
    std::string key = (capture ? "capture:" : "playback:") + serverName;
    std::uint64_t a = Fnv1a(key, 0xcbf29ce484222325ull);
    std::uint64_t b = Fnv1a(key, 0x84222325cbf29ce4ull ^ a);
    GUID g;
    // With a = 0x1122334455667788, Data1 is 0x11223344, Data2 is 0x5566 and Data3 becomes 0x8788,
    // its top nibble replaced by the version.
    g.Data1 = static_cast<std::uint32_t>(a >> 32);
    g.Data2 = static_cast<std::uint16_t>(a >> 16);
    // Name-based form: version nibble 8 (our own), RFC 4122 variant; never all zero.
    g.Data3 = static_cast<std::uint16_t>((a & 0x0FFF) | 0x8000);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = static_cast<std::uint8_t>(b >> (8 * (7 - i)));
    }
    g.Data4[0] = static_cast<std::uint8_t>((g.Data4[0] & 0x3F) | 0x80);
    return g;
}

HRESULT SoundCaptureEnumerate(SoundEnumCallback callback, void* context) { return Enumerate(true, callback, context); }

HRESULT SoundPlaybackEnumerate(SoundEnumCallback callback, void* context)
{
    return Enumerate(false, callback, context);
}

HRESULT SoundCaptureCreate(const GUID* device, std::unique_ptr<ISoundCaptureDevice>& out)
{
    return Create(true, device, out, &PulseCreateCapture, &VirtualCreateCapture);
}

HRESULT SoundPlaybackCreate(const GUID* device, std::unique_ptr<ISoundDevice>& out)
{
    return Create(false, device, out, &PulseCreatePlayback, &VirtualCreatePlayback);
}

} // namespace platform
