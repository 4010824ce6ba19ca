// Names the cases of a table test after their name field.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace bolthold::platform::win32::testing {

struct CaseName
{
    template <typename Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

} // namespace bolthold::platform::win32::testing
