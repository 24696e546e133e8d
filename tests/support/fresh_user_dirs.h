#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

// Gives every test a home directory of its own (HOME and the XDG data, config, cache and state
// directories point into a new temporary directory), so that default preference and document
// paths never reach the user's real files and no test sees what another stored.
class FreshUserDirectories : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo& info) override;
    void OnTestEnd(const ::testing::TestInfo& info) override;

private:
    std::unique_ptr<QTemporaryDir> m_home;
};
