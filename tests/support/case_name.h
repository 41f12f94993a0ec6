#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

// Names the rows of a parameterised test after their `what`, so a failing row says which it is.
struct CaseName {
    template <class Case> std::string operator()(const ::testing::TestParamInfo<Case>& info) const
    {
        std::string name = std::to_string(info.index) + "_";
        for (const char* c = info.param.what; *c; ++c)
            name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
        return name;
    }
};
