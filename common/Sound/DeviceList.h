// The capture device list and the text form of device GUIDs.
#pragma once

#include "platform/core/WinTypes.h"

#include <string>
#include <vector>

namespace Sound {

struct DeviceInfo {
    GUID guid = GUID_NULL;    // all zero: the system's default device
    std::wstring description; // display name as listed
    std::wstring module;      // the server's own name of the device
};

// The process-wide capture list, in enumeration order. Filled on first use
// and again whenever it is empty; a filled list stays as it is for the run.
// UI thread only.
std::vector<DeviceInfo>& GetCaptureDevices();

// Index of the first record with this GUID, or -1. The all-zero GUID (the
// default device) is never looked up and gives -1.
int FindDeviceIndex(const std::vector<DeviceInfo>& devices, const GUID& guid);

// "" for the all-zero GUID, else "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
std::wstring GuidToString(const GUID& guid);

// The enumeration callback: appends a record to the list behind context
// (a std::vector<DeviceInfo>*); a null guid stands for the default device.
// A null context appends nothing and ends the enumeration.
BOOL AddEnumeratedDevice(const GUID* guid, const wchar_t* description, const wchar_t* module, void* context);

} // namespace Sound
