#pragma once
#include <gtest/gtest.h>

#include "schedule/SearchTesting.h"

// Runs each case of a suite twice: with the engine's fastest search on this
// CPU, and with the portable one that other CPUs and Windows always take.
enum class SearchPath { Fastest, Portable };

class SearchPathTest : public ::testing::TestWithParam<SearchPath> {
protected:
    void SetUp() override { pictoday::UsePortableSearch(GetParam() == SearchPath::Portable); }
    void TearDown() override { pictoday::UsePortableSearch(false); }
};

inline std::string SearchPathName(const ::testing::TestParamInfo<SearchPath>& info)
{
    return info.param == SearchPath::Portable ? "Portable" : "Fastest";
}

#define PICTODAY_BOTH_SEARCH_PATHS(suite)                                                          \
    INSTANTIATE_TEST_SUITE_P(Search, suite,                                                        \
                             ::testing::Values(SearchPath::Fastest, SearchPath::Portable),         \
                             SearchPathName)
