/*
 * Gives the server tests a field-by-field comparison of two registers that stops at the first
 * difference and names its entry and field, and a set of entry values in which just the model and
 * surname vary.
 */
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "registry/AutoArray.h"
#include "registry/Change.h"

// Two registers hold the same entries in the same order, byte for byte.
inline ::testing::AssertionResult SameRegister(const Torvel& expected, const Torvel& actual) {
    // Counts are compared first because the loop below takes its bound from expected alone: it
    // would miss extra entries in actual, or ask for entries a shorter one does not have.
    if (expected.Count() != actual.Count()) {
        return ::testing::AssertionFailure()
               << "entries: expected " << expected.Count() << ", found " << actual.Count();
    }
    for (std::int32_t i = 0; i < expected.Count(); ++i) {
        for (int f = 0; f < kFieldCount; ++f) {
            const auto field = static_cast<TField>(f);
            if (expected.View(i, field) != actual.View(i, field)) {
                return ::testing::AssertionFailure()
                       << "entry " << i << ", field " << f << ": expected \""
                       << expected.View(i, field) << "\", found \"" << actual.View(i, field)
                       << "\"";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

inline TChange::TValues Values(const std::string& model, const std::string& surname) {
    return {model, "Белый", "А123ВС", "77", "2020", surname, "Иван", "Москва"};
}
