// The analyser's resources read once, so that names come from its string table.
#pragma once

#include "res/AnalyserResources.h"

#include <gtest/gtest.h>

namespace morlaptools_test {

class ToolStrings : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(Resources::LoadAnalyserResources(resources, &error)) << error;
        platform::ui::SetResources(&resources);
    }
    void TearDown() override { platform::ui::SetResources(nullptr); }

private:
    platform::ui::ResourceFile resources;
};

// One environment for the whole test program, whichever files include this.
inline ::testing::Environment* const kToolStrings = ::testing::AddGlobalTestEnvironment(new ToolStrings);

} // namespace morlaptools_test
