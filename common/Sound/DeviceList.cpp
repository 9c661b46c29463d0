/*
 * Lists the capture devices once and finds them by GUID. GetCaptureDevices passes its static list
 * as context to the platform's enumeration, which calls AddEnumeratedDevice for the records.
 */
#include "common/Sound/DeviceList.h"

#include "platform/sound/SoundDevice.h"

#include <cwchar>

namespace Sound {

std::vector<DeviceInfo>& GetCaptureDevices()
{
    static std::vector<DeviceInfo> devices;
    if (devices.empty()) {
        // An enumeration that adds nothing leaves the list empty, so the next call tries again.
        platform::SoundCaptureEnumerate(&AddEnumeratedDevice, &devices);
    }
    return devices;
}

int FindDeviceIndex(const std::vector<DeviceInfo>& devices, const GUID& guid)
{
    if (guid == GUID_NULL) {
        return -1;
    }
    for (std::size_t i = 0; i < devices.size(); ++i) {
        if (devices[i].guid == guid) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::wstring GuidToString(const GUID& g)
{
    if (g == GUID_NULL) {
        return std::wstring();
    }
    wchar_t text[40];
    // The text has 32 digits, 4 hyphens and 2 braces, 38 characters, and fits the 40 with its
    // terminator.
    std::swprintf(text, 40, L"{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1, g.Data2, g.Data3,
                  g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

BOOL AddEnumeratedDevice(const GUID* guid, const wchar_t* description, const wchar_t* module, void* context)
{
    if (!context) {
        return FALSE;
    }
    auto* devices = static_cast<std::vector<DeviceInfo>*>(context);
    DeviceInfo info;
    info.guid = guid ? *guid : GUID_NULL;
    info.description = description ? description : L"";
    info.module = module ? module : L"";
    devices->push_back(std::move(info));
    return TRUE;
}

} // namespace Sound
