/*
 * Tests the step runners, which run statements in order and pass each failure to a handler as a
 * vb::Error. The handler's int answer decides what follows: kAnswerRepeat runs the same step
 * again, kAnswerGoOn moves to the next step, and any other value stops the run and makes it return
 * false. RunStep applies the same rule to one statement, and RunStepsSkippingInvalidCall skips
 * error 5 and stops on any other error. IgnoreErrors swallows everything. CurrentError and Raise
 * turn thrown values into error numbers, which the handler records.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vb/error.h"
#include "vb/steps.h"

namespace {

// Records the steps run and the errors the handler saw, answering from a list.
struct Script {
    // Answers are consumed front to back.
    explicit Script(std::vector<int> a) : answers(std::move(a)) {}

    std::vector<std::string> ran;
    std::vector<long> errors;
    std::vector<int> answers;

    vb::ErrorHandler Handler() {
        return [this](const vb::Error& e) {
            errors.push_back(e.Number());
            // With no answers left, the handler gives 0, which every runner here treats as stop.
            const int answer = answers.empty() ? 0 : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return answer;
        };
    }
};

TEST(RunSteps, RepeatsTheFailingStepThenGoesOn) {
    Script s({vb::kAnswerRepeat, vb::kAnswerGoOn});
    int attempts = 0;
    const bool done = vb::RunSteps(
        {
            [&] { s.ran.push_back("one"); },
            [&] {
                s.ran.push_back("two");
                ++attempts;
                // Raised on each attempt: the first gets Repeat, the second gets Go on.
                vb::Raise(3021, "No current record");
            },
            [&] { s.ran.push_back("three"); },
        },
        s.Handler());
    EXPECT_TRUE(done);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(s.ran, (std::vector<std::string>{"one", "two", "two", "three"}));
    EXPECT_EQ(s.errors, (std::vector<long>{3021, 3021}));
}

TEST(RunSteps, RepeatSucceedsOnTheSecondTry) {
    Script s({vb::kAnswerRepeat});
    int attempts = 0;
    EXPECT_TRUE(vb::RunSteps({[&] {
                                 // A std::runtime_error reaches the handler as kErrInternal.
                                 if (++attempts == 1) throw std::runtime_error("busy");
                             }},
                             s.Handler()));
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(s.errors, (std::vector<long>{vb::kErrInternal}));
}

TEST(RunSteps, AnyOtherAnswerLeaves) {
    // Every answer other than Repeat and Go on stops the run.
    for (int answer : {3 /* abort */, 2 /* cancel */, 0}) {
        Script s({answer});
        const bool done = vb::RunSteps({[&] { s.ran.push_back("one"); },
                                        [&] { throw std::out_of_range("index"); },
                                        [&] { s.ran.push_back("three"); }},
                                       s.Handler());
        EXPECT_FALSE(done);
        // Stopping at the second step means "three" never runs.
        EXPECT_EQ(s.ran, (std::vector<std::string>{"one"}));
        EXPECT_EQ(s.errors, (std::vector<long>{vb::kErrSubscript}));
    }
}

TEST(RunStep, OneStatement) {
    Script s({vb::kAnswerGoOn});
    // RunStep returns true when the statement succeeds or the handler answers Go on.
    EXPECT_TRUE(vb::RunStep([] { vb::Raise(13, "Type mismatch"); }, s.Handler()));
    EXPECT_TRUE(vb::RunStep([] {}, s.Handler()));
    s.answers = {0};
    EXPECT_FALSE(vb::RunStep([] { vb::Raise(13, "Type mismatch"); }, s.Handler()));
    // The statement that succeeds never reaches the handler, so only two errors are seen.
    EXPECT_EQ(s.errors.size(), 2u);
}

TEST(RunStepsSkippingInvalidCall, SkipsOnError5AndStopsOnOthers) {
    std::vector<std::string> ran;
    std::vector<long> stopped;
    auto onStop = [&](const vb::Error& e) { stopped.push_back(e.Number()); };

    // A thrown InvalidCall and Raise with kErrInvalidCall are both skipped without calling onStop,
    // so only "one" and "four" run.
    EXPECT_TRUE(vb::RunStepsSkippingInvalidCall(
        {[&] { ran.push_back("one"); }, [&] { throw vb::InvalidCall(); },
         [&] { vb::Raise(vb::kErrInvalidCall, "bad argument"); }, [&] { ran.push_back("four"); }},
        onStop));
    EXPECT_EQ(ran, (std::vector<std::string>{"one", "four"}));
    EXPECT_TRUE(stopped.empty());

    ran.clear();
    // Any other number calls onStop once and ends the run with false.
    EXPECT_FALSE(vb::RunStepsSkippingInvalidCall(
        {[&] { ran.push_back("one"); }, [&] { vb::Raise(vb::kErrFileNotFound, "File not found"); },
         [&] { ran.push_back("three"); }},
        onStop));
    EXPECT_EQ(ran, (std::vector<std::string>{"one"}));
    EXPECT_EQ(stopped, (std::vector<long>{vb::kErrFileNotFound}));
}

TEST(IgnoreErrors, SwallowsAnyException) {
    bool after = false;
    // Both a vb error and a thrown int are swallowed; code that does not throw still runs.
    vb::IgnoreErrors([] { vb::Raise(5, "x"); });
    vb::IgnoreErrors([] { throw 42; });
    vb::IgnoreErrors([&] { after = true; });
    EXPECT_TRUE(after);
}

TEST(CurrentError, MapsExceptionsInFlight) {
    // Returns the mapped error from inside the catch, or Error(0, "none") when nothing was thrown.
    auto mapped = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
            return vb::CurrentError();
        }
        return vb::Error(0, "none");
    };
    // A vb::Error passes through with its number, source, native error and SQL state unchanged.
    const vb::Error db = mapped([] { throw vb::Error(-2147217900, "syntax", "db", 1, "42000"); });
    EXPECT_EQ(db.Number(), -2147217900);
    EXPECT_EQ(db.Source(), "db");
    EXPECT_EQ(db.NativeError(), 1);
    EXPECT_EQ(db.SQLState(), "42000");
    const vb::Error range = mapped([] { std::vector<int>{}.at(3); });
    EXPECT_EQ(range.Number(), vb::kErrSubscript);
    EXPECT_EQ(range.Description(), "Subíndice fuera del intervalo");
    const vb::Error other = mapped([] { throw std::runtime_error("disk full"); });
    EXPECT_EQ(other.Number(), vb::kErrInternal);
    EXPECT_EQ(other.Description(), "Error interno (disk full)");
    EXPECT_EQ(mapped([] { throw 7; }).Number(), vb::kErrInternal);
    // Raise(5) comes out as kErrInvalidCall.
    EXPECT_EQ(mapped([] { vb::Raise(5, "bad"); }).Number(), vb::kErrInvalidCall);
}

TEST(Raise, NumberFiveIsInvalidCall) {
    EXPECT_THROW(vb::Raise(vb::kErrInvalidCall, "bad"), vb::InvalidCall);
    try {
        vb::Raise(53, "File not found", "Loader");
    } catch (const vb::Error& e) {
        EXPECT_EQ(e.Number(), 53);
        EXPECT_EQ(e.Description(), "File not found");
        EXPECT_EQ(e.Source(), "Loader");
        // what() gives the description.
        EXPECT_STREQ(e.what(), "File not found");
    }
    // A default-constructed InvalidCall takes kDefaultSource as its source.
    EXPECT_EQ(vb::InvalidCall().Source(), vb::kDefaultSource);
}

}  // namespace
