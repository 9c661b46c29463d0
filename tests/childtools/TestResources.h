// The analyser's resources for tests that read its texts.
#pragma once

#include "platform/ui/Resource.h"
#include "platform/ui/Window.h"
#include "res/AnalyserResources.h"

#include <gtest/gtest.h>

inline void LoadAnalyserResourcesOnce()
{
    platform::ui::EnsureApplication();
    // Static because SetResources is handed its address, so the object has to outlive this call.
    static platform::ui::ResourceFile resources;
    static bool loaded = false;
    if (loaded)
        return;
    std::string error;
    // A failed assertion returns from this function only and leaves loaded false, so the next call
    // tries again.
    ASSERT_TRUE(Resources::LoadAnalyserResources(resources, &error)) << error;
    platform::ui::SetResources(&resources);
    loaded = true;
}
