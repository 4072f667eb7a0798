/*
 * Tests the error routine end to end: the log line and box texts built from an error, the hiding
 * of passwords, and ManejaError/ReportError driven by a scripted operator under a fixed clock with
 * TARVOLIN_HOME pointing at a temporary folder. ReportErrorTest sets the clock in SetUp and clears
 * it in TearDown, so the expected stamps only hold inside its tests. Within one AlUsuario action a
 * repeated error takes the earlier answer with no box and no line. The log is created owner-only,
 * appended to, and never written through a link, FIFO, folder or another user's file; the line
 * then goes to stderr.
 */
#include "helpers/error_routine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "helpers/helpers.h"
#include "support.h"
#include "ui/msgbox.h"
#include "vb/datetime.h"

namespace {

using helpers::ErrorLogLine;

const vb::DateParts kWhen{2024, 3, 7, 9, 5, 1};
const std::string kMessage3265 = "Ha ocurrido el Siguiente Error (3265) D";

TEST(ErrorLogLine, CarriesTheAnswerWordAndTheRoutine) {
    struct Case {
        int answer;
        std::string routinePart;
        std::string expectedTail;  // after the time stamp
    };
    // Only Retry, Ignore, Abort, Cancel, Yes and No have an answer word; vbOK and an unknown
    // answer such as 0 log an empty word after "Respondió : ".
    const Case cases[] = {
        {ui::vbRetry, " - AbrirRecordset", " Rutina: - AbrirRecordset Mensaje " + kMessage3265 + " Respondió : Reintentar"},
        {ui::vbIgnore, " - AbrirRecordset", " Rutina: - AbrirRecordset Mensaje " + kMessage3265 + " Respondió : Ignorar"},
        {ui::vbAbort, " - AbrirRecordset", " Rutina: - AbrirRecordset Mensaje " + kMessage3265 + " Respondió : Abortar"},
        {ui::vbCancel, "", " Rutina:  Mensaje " + kMessage3265 + " Respondió : Cancelar"},
        {ui::vbYes, "", " Rutina:  Mensaje " + kMessage3265 + " Respondió : Sí"},
        {ui::vbNo, "", " Rutina:  Mensaje " + kMessage3265 + " Respondió : No"},
        {ui::vbOK, "", " Rutina:  Mensaje " + kMessage3265 + " Respondió : "},
        {0, " - X", " Rutina: - X Mensaje " + kMessage3265 + " Respondió : "},
    };
    for (const Case& c : cases) {
        // The message is passed with a trailing blank, yet only one blank comes before
        // "Respondió", so blanks around the message are trimmed.
        EXPECT_EQ(ErrorLogLine(kWhen, c.routinePart, kMessage3265 + " ", c.answer),
                  "03-07-2024 09:05:01" + c.expectedTail + "\r\n")
            << c.answer;
    }
}

TEST(ErrorLogLine, AMessageOfSeveralLinesIsLoggedOnOne) {
    // Each run of CR and LF becomes one blank ("\r\n\r\n" gives one), the leading blank is dropped
    // and the final "\n" leaves no blank of its own, so the line stays single.
    EXPECT_EQ(ErrorLogLine(kWhen, "", " Estado de Sql: 08001\rNumero de Error: 1\r\n\r\nDescripcion: x\n", ui::vbNo),
              "03-07-2024 09:05:01 Rutina:  Mensaje Estado de Sql: 08001 Numero de Error: 1 Descripcion: x "
              "Respondió : No\r\n");
}

TEST(ErrorRoutine, TitleMessageAndStyle) {
    // RoutinePart turns a name into " - name" and nullopt into nothing, so the title is the
    // source, that part and " Aviso al operador!!! ", with a trailing blank.
    EXPECT_EQ(helpers::ErrorTitle("DB_Dll", helpers::RoutinePart("AbrirRecordset")),
              "DB_Dll - AbrirRecordset Aviso al operador!!! ");
    EXPECT_EQ(helpers::ErrorTitle("DB_Dll", helpers::RoutinePart(std::nullopt)), "DB_Dll Aviso al operador!!! ");
    EXPECT_EQ(helpers::ErrorMessage(vb::Error(-2147217865, "  no such table: X  ")),
              "Ha ocurrido el Siguiente Error (-2147217865) no such table: X");
    EXPECT_EQ(helpers::ErrorMessage(vb::Error(94, "")), "Ha ocurrido el Siguiente Error (94) ");
    EXPECT_EQ(helpers::kDefaultErrorStyle, ui::vbAbortRetryIgnore + ui::vbCritical);
}

TEST(RedactPasswords, HidesTheValueOfPasswordKeysUpToTheSemicolon) {
    // Keys match with any case and at the end of a longer word ("UserPassWord") but not with
    // letters after them ("pwdx"). Blanks after "=" and before ";" go with the value, so "****"
    // follows "=" directly.
    const std::pair<std::string, std::string> cases[] = {
        {"DSN=x; UID=sa; PWD=s3cr;et", "DSN=x; UID=sa; PWD=****;et"},
        {"Password=abc;User Id=u", "Password=****;User Id=u"},
        {"@server=a; @PASSWORD = abc ; @Caja=1", "@server=a; @PASSWORD =****; @Caja=1"},
        {"UserPassWord=xyz", "UserPassWord=****"},
        {"pwd=", "pwd=****"},
        {"no password here", "no password here"},
        {"Contraseña pwdx=1", "Contraseña pwdx=1"},
        // Quoted values may hold ";" (and a doubled closing mark).
        {"UID=u;PWD={s3;cr}};t};Server=s", "UID=u;PWD=****;Server=s"},
        {"PWD= \"a;b\" ;x", "PWD=****;x"},
        {"pwd='it''s;x'", "pwd=****"},
        {"PWD={never closed;Server=s", "PWD=****"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(helpers::RedactPasswords(text), expected) << text;
}

// The routine with a scripted operator, a fixed clock and the application
// folder in a temporary folder.
class ReportErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every date the routine reads during these tests is kWhen, giving the stamp "03-07-2024
        // 09:05:01".
        vb::SetClock([] { return vb::Date::FromParts(kWhen); });
    }
    // Clearing the clock keeps later tests from reading kWhen.
    void TearDown() override { vb::SetClock(nullptr); }

    std::string Log() const { return testsupport::ReadFile(dir_.File("TSERR.LOG")); }

    testsupport::TempDir dir_;
    testsupport::ScopedEnv home_{"TARVOLIN_HOME", dir_.Path().string() + "/"};
    // Answers queued with AnswerMsgBox are used in order, one for each box shown; Shown records
    // each box's prompt, title and style.
    ui::ScriptedOperator op_;
};

TEST_F(ReportErrorTest, ShowsTheErrorLogsTheLineAndReturnsTheAnswer) {
    op_.AnswerMsgBox(ui::vbIgnore);
    const vb::Error err(3265, "D ", "DB_Dll");
    // With no buttons given the default style is used, and the routine returns the operator's
    // answer.
    EXPECT_EQ(helpers::gFunciones().ManejaError(err, std::nullopt, "AbrirRecordset"), ui::vbIgnore);

    ASSERT_EQ(op_.Shown().size(), 1u);
    EXPECT_EQ(op_.Shown()[0].prompt, kMessage3265);
    EXPECT_EQ(op_.Shown()[0].title, "DB_Dll - AbrirRecordset Aviso al operador!!! ");
    EXPECT_EQ(op_.Shown()[0].style, 18);
    // Only the line ending, not a line before it, shows the log was created for this report.
    EXPECT_EQ(Log(), "03-07-2024 09:05:01 Rutina: - AbrirRecordset Mensaje " + kMessage3265 +
                         " Respondió : Ignorar\r\n");
}

// One action of the user shows an error once: a later step of the action
// that fails the same way takes the answer given, with no box and no line;
// another error, or the same after Retry, is shown. The next action shows
// it again, and so does a report outside any action.
TEST_F(ReportErrorTest, AnActionOfTheUserShowsAnErrorOnce) {
    const vb::Error medio(-2147467259, "no se puede leer la base", "SQLite");
    const vb::Error otro(3021, "No current record");
    const auto informa = [](const vb::Error& e, std::optional<int> botones = std::nullopt) {
        return helpers::gFunciones().ManejaError(e, botones);
    };
    struct Case {
        const char* name;
        std::vector<int> answers;  // to the boxes shown
        std::function<std::vector<int>()> action;
        std::vector<int> returned;
        std::size_t shown;
    };
    const int abort = ui::vbAbort, ignore = ui::vbIgnore, retry = ui::vbRetry;
    // An answer is reused only for the same error with the same buttons. In the third case medio
    // with vbOKOnly shows a box even after medio was answered, while the second otro reuses
    // Ignore. A Retry is never reused.
    const Case cases[] = {
        {"the same error again takes the answer", {abort},
         [&] { return std::vector<int>{informa(medio), informa(medio), informa(medio)}; }, {abort, abort, abort}, 1},
        {"going on is the answer each time", {ignore},
         [&] { return std::vector<int>{informa(medio), informa(medio)}; }, {ignore, ignore}, 1},
        {"another error or other buttons are shown", {abort, ignore, ui::vbOK},
         [&] { return std::vector<int>{informa(medio), informa(otro), informa(medio, ui::vbOKOnly), informa(otro)}; },
         {abort, ignore, ui::vbOK, ignore}, 3},
        {"after Retry the error is shown again", {retry, abort},
         [&] { return std::vector<int>{informa(medio), informa(medio), informa(medio)}; }, {retry, abort, abort}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op_.ClearShown();
        // All answers are queued first; PendingAnswers being 0 afterwards shows no fewer boxes
        // came up than expected, and the shown count shows no more.
        for (const int answer : c.answers) op_.AnswerMsgBox(answer);
        std::vector<int> got;
        // Each case is its own action, so its first medio is shown even though earlier cases
        // already answered it.
        helpers::AlUsuario([&] { helpers::AlUsuario([&] { got = c.action(); }); });  // nested: one action
        EXPECT_EQ(got, c.returned);
        EXPECT_EQ(op_.Shown().size(), c.shown);
        EXPECT_EQ(op_.PendingAnswers(), 0u);
    }
    std::size_t lineas = 0;
    // Log() is read again on each pass; the count of CRLFs is the count of lines, one for each of
    // the 1 + 1 + 3 + 2 boxes of the cases.
    for (std::size_t at = Log().find("\r\n"); at != std::string::npos; at = Log().find("\r\n", at + 1)) ++lineas;
    EXPECT_EQ(lineas, 1u + 1u + 3u + 2u);  // a line for each box shown

    // A new action, and a report outside any action, show it again.
    op_.ClearShown();
    // Three answers for three reports: each of the two actions and the report outside any action
    // shows a box of its own.
    op_.AnswerMsgBox(ui::vbAbort).AnswerMsgBox(ui::vbAbort).AnswerMsgBox(ui::vbAbort);
    helpers::AlUsuario([&] { informa(medio); });
    helpers::AlUsuario([&] { informa(medio); });
    informa(medio);
    EXPECT_EQ(op_.Shown().size(), 3u);
}

// An action the user starts within another (an event pumped while a list
// loads) is part of that one: it neither starts the action anew nor, when it
// ends, ends it. An error the outer action showed is not shown again in the
// inner one, nor after it.
TEST_F(ReportErrorTest, AnActionStartedWithinAnotherIsPartOfIt) {
    const vb::Error medio(-2147467259, "no se puede leer la base", "SQLite");
    const auto informa = [&] { return helpers::gFunciones().ManejaError(medio); };
    struct Case {
        const char* name;
        std::function<std::vector<int>()> outer;
    };
    // In both orders the inner AlUsuario neither clears what the outer action answered nor, on
    // ending, ends the outer action, so one box and one queued Abort cover both reports.
    const Case cases[] = {
        {"shown before the inner action",
         [&] {
             std::vector<int> got{informa()};
             helpers::AlUsuario([&] { got.push_back(informa()); });
             return got;
         }},
        {"shown within the inner action",
         [&] {
             std::vector<int> got;
             helpers::AlUsuario([&] { got.push_back(informa()); });
             got.push_back(informa());
             return got;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        op_.ClearShown();
        op_.AnswerMsgBox(ui::vbAbort);
        std::vector<int> got;
        helpers::AlUsuario([&] { got = c.outer(); });
        EXPECT_EQ(got, (std::vector<int>{ui::vbAbort, ui::vbAbort}));
        EXPECT_EQ(op_.Shown().size(), 1u);
        EXPECT_EQ(op_.PendingAnswers(), 0u);
    }
}

TEST_F(ReportErrorTest, CreatesTheLogForItsOwnerOnlyInTheApplicationFolderAndAppends) {
    // The default path is TARVOLIN_HOME followed directly by "TSERR.LOG".
    EXPECT_EQ(helpers::DefaultErrorLogPath(), dir_.File("TSERR.LOG"));  // no second "/"
    op_.AnswerMsgBox(ui::vbOK).AnswerMsgBox(ui::vbRetry);
    EXPECT_EQ(helpers::gFunciones().ManejaError(vb::Error(7, "Out of memory"), ui::vbOKOnly), ui::vbOK);
    EXPECT_EQ(helpers::gFunciones().ManejaError(vb::Error(7, "Out of memory")), ui::vbRetry);
    // Buttons given explicitly replace the default style.
    EXPECT_EQ(op_.Shown()[0].style, ui::vbOKOnly);
    // An error with no source takes vb::kDefaultSource in the title, with no routine part after
    // it.
    EXPECT_EQ(op_.Shown()[1].title, std::string(vb::kDefaultSource) + " Aviso al operador!!! ");

    struct stat st {};
    ASSERT_EQ(::stat(dir_.File("TSERR.LOG").c_str(), &st), 0);
    // A log the routine creates has no group or other bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string line = " Rutina:  Mensaje Ha ocurrido el Siguiente Error (7) Out of memory Respondió : ";
    // Two reports append two lines; the vbOK answer leaves the word empty.
    EXPECT_EQ(Log(), "03-07-2024 09:05:01" + line + "\r\n03-07-2024 09:05:01" + line + "Reintentar\r\n");
}

// Whether the group or the others could read it, or only write it.
TEST_F(ReportErrorTest, ALogThatOthersCouldReachIsMadeOwnerOnlyWhenWritten) {
    const std::string log = dir_.File("TSERR.LOG");
    // Every mode is cut to its owner bits: 0664 gives 0600, while 0700 stays as it is.
    for (const ::mode_t modo : {0664, 0640, 0604, 0620, 0700}) {
        SCOPED_TRACE(modo);
        testsupport::WriteFile(log, "old line\r\n");
        ASSERT_EQ(::chmod(log.c_str(), modo), 0);
        op_.AnswerMsgBox(ui::vbOK);
        helpers::gFunciones().ManejaError(vb::Error(7, "Out of memory"), ui::vbOKOnly);

        struct stat st {};
        ASSERT_EQ(::stat(log.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, modo & 0700);
        // rfind at 0 tests that the log still starts with the old line.
        EXPECT_EQ(Log().rfind("old line\r\n", 0), 0u);  // appended to, not replaced
    }
}

TEST_F(ReportErrorTest, ErrorNumberZeroShowsAndLogsNothing) {
    // Number 0 returns 0 before any box is shown or file created.
    EXPECT_EQ(helpers::gFunciones().ManejaError(vb::Error(0, "nada")), 0);
    EXPECT_TRUE(op_.Shown().empty());
    EXPECT_FALSE(std::filesystem::exists(dir_.File("TSERR.LOG")));
}

TEST_F(ReportErrorTest, ThePasswordNeverReachesTheLog) {
    op_.AnswerMsgBox(ui::vbAbort);
    const vb::Error err(-2147467259, "Login failed for DSN=demo;UID=sa;PWD=Secreto1;", "DB_Dll");
    EXPECT_EQ(helpers::gFunciones().ManejaError(err, std::nullopt, "OpenServerADODB"), ui::vbAbort);
    const std::string log = Log();
    EXPECT_EQ(log.find("Secreto1"), std::string::npos) << log;
    // The user id before the password stays readable; only the value of PWD is hidden.
    EXPECT_NE(log.find("UID=sa;PWD=****;"), std::string::npos) << log;
}

TEST_F(ReportErrorTest, GivenLogPathIsUsedAsItStands) {
    const std::string own = dir_.File("errores.txt");
    EXPECT_EQ(helpers::ErrorLogPath(own), own);
    // An empty path gives the default one; any other is taken as it stands.
    EXPECT_EQ(helpers::ErrorLogPath(""), helpers::DefaultErrorLogPath());
    op_.AnswerMsgBox(ui::vbRetry);
    EXPECT_EQ(helpers::ReportError(vb::Error(11, "Division by zero"), std::nullopt, "Calcula", own), ui::vbRetry);
    EXPECT_NE(testsupport::ReadFile(own).find("Rutina: - Calcula Mensaje"), std::string::npos);
    // Writing to the given path leaves the default log uncreated.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("TSERR.LOG")));
}

TEST_F(ReportErrorTest, AnUnwritableLogStillShowsTheBoxReturnsTheAnswerAndSaysSoOnStderr) {
    op_.AnswerMsgBox(ui::vbIgnore);
    // The folder does not exist, so opening the log fails.
    const std::string unwritable = dir_.File("missing-folder/TSERR.LOG");
    ::testing::internal::CaptureStderr();
    const int answer = helpers::ReportError(vb::Error(53, "File not found"), std::nullopt, "Lee", unwritable);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, ui::vbIgnore);
    EXPECT_EQ(op_.Shown().size(), 1u);
    EXPECT_NE(err.find("cannot write the error log"), std::string::npos) << err;
    EXPECT_NE(err.find(unwritable), std::string::npos) << err;
    // The line that could not be written reaches stderr with the answer word.
    EXPECT_NE(err.find("Respondió : Ignorar"), std::string::npos) << err;
}

// ---- A log put in another's reach ------------------------------------------------------------

// Something planted where the log goes, in a program folder others may
// write: the log is not written through it, the box still shows, and the
// line goes to stderr with the reason.
struct PlantedLog {
    const char* name;
    bool anotherOwner;  // needs a file of another user (the tests run as root)
    // Plants it at `log`; the file it leads to (empty when none).
    std::function<std::string(const testsupport::TempDir& dir, const std::string& log)> plant;
    const char* reason;
};

// The owner given to planted files; the expected reasons quote it as "uid 65534".
constexpr uid_t kNobody = 65534;

// A world-readable file of another user, with what it held.
std::string AnotherUsersFile(const std::string& path) {
    testsupport::WriteFile(path, "ajeno\n");
    // Readable by all, so the routine could open it to read were it not refused.
    EXPECT_EQ(::chmod(path.c_str(), 0644), 0);
    EXPECT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    return path;
}

std::string AnotherUsersFileElsewhere(const testsupport::TempDir& dir) {
    std::filesystem::create_directory(dir.File("otra"));
    return AnotherUsersFile(dir.File("otra/notas.txt"));
}

const PlantedLog kPlantedLogs[] = {
    {"SymbolicLinkToAnotherUsersFileElsewhere", true,
     [](const testsupport::TempDir& dir, const std::string& log) {
         const std::string victim = AnotherUsersFileElsewhere(dir);
         std::filesystem::create_symlink(victim, log);
         return victim;
     },
     "it is a symbolic link"},
    {"SymbolicLinkToAFileOfTheUserBeside", false,
     [](const testsupport::TempDir& dir, const std::string& log) {
         const std::string victim = dir.File("propio.txt");
         testsupport::WriteFile(victim, "propio\n");
         // A relative target, resolved against the log's own folder.
         std::filesystem::create_symlink("propio.txt", log);
         return victim;
     },
     "it is a symbolic link"},
    {"SymbolicLinkToNothingYet", false,
     [](const testsupport::TempDir& dir, const std::string& log) {
         std::filesystem::create_symlink(dir.File("creado.txt"), log);
         return std::string();
     },
     "it is a symbolic link"},
    {"HardLinkToAnotherUsersFile", true,
     [](const testsupport::TempDir& dir, const std::string& log) {
         const std::string victim = AnotherUsersFileElsewhere(dir);
         std::filesystem::create_hard_link(victim, log);
         return victim;
     },
     "it belongs to another user (uid 65534)"},
    {"HardLinkToAFileOfTheUser", false,
     [](const testsupport::TempDir& dir, const std::string& log) {
         const std::string victim = dir.File("propio.txt");
         testsupport::WriteFile(victim, "propio\n");
         // Both names belong to the user, so only the link count of 2 gives the reason.
         std::filesystem::create_hard_link(victim, log);
         return victim;
     },
     "the file has 2 names (hard links)"},
    {"AnotherUsersFileInItsPlace", true,
     [](const testsupport::TempDir&, const std::string& log) {
         const std::string victim = AnotherUsersFile(log);
         // Writable by all, yet refused because its owner is not the user.
         EXPECT_EQ(::chmod(log.c_str(), 0666), 0);
         return victim;
     },
     "it belongs to another user (uid 65534)"},
    {"Fifo", false,
     [](const testsupport::TempDir&, const std::string& log) {
         EXPECT_EQ(::mkfifo(log.c_str(), 0666), 0);
         return std::string();
     },
     "it is a FIFO"},
    {"Folder", false,
     [](const testsupport::TempDir&, const std::string& log) {
         std::filesystem::create_directory(log);
         return std::string();
     },
     "it is a folder"},
};

void PrintTo(const PlantedLog& c, std::ostream* os) { *os << c.name; }

struct FileState {
    std::string content;
    ::mode_t mode = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
};

std::optional<FileState> StateOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    // 07777 keeps the setuid, setgid and sticky bits as well, so any change to them counts.
    return FileState{testsupport::ReadFile(path), st.st_mode & 07777};
}

// The fixture brings the fixed clock, the temporary folder as TARVOLIN_HOME and the scripted
// operator.
class PlantedLogTest : public ReportErrorTest, public ::testing::WithParamInterface<PlantedLog> {};

TEST_P(PlantedLogTest, IsNotWrittenAndTheLineGoesToStderrWithTheReason) {
    const PlantedLog& c = GetParam();
    if (c.anotherOwner && ::geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
    const std::string log = dir_.File("TSERR.LOG");
    const std::string victim = c.plant(dir_, log);
    // The state is taken after planting, so any change must come from the report.
    const std::optional<FileState> before = victim.empty() ? std::nullopt : StateOf(victim);

    op_.AnswerMsgBox(ui::vbIgnore);
    ::testing::internal::CaptureStderr();
    const int answer = helpers::gFunciones().ManejaError(vb::Error(3265, "D"), std::nullopt, "AbrirRecordset");
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(answer, ui::vbIgnore);
    EXPECT_EQ(op_.Shown().size(), 1u);
    if (!victim.empty()) {
        EXPECT_EQ(StateOf(victim), before);
    }
    EXPECT_FALSE(std::filesystem::exists(dir_.File("creado.txt")));
    // Each stderr line starts with "Tarvolin: " and gives the path and the reason the log was
    // refused.
    EXPECT_NE(said.find("Tarvolin: cannot write the error log " + log + ": " + c.reason), std::string::npos) << said;
    EXPECT_NE(said.find("Tarvolin: 03-07-2024 09:05:01 Rutina: - AbrirRecordset Mensaje " + kMessage3265 +
                        " Respondió : Ignorar\r\n"),
              std::string::npos)
        << said;
}

INSTANTIATE_TEST_SUITE_P(ErrorLog, PlantedLogTest, ::testing::ValuesIn(kPlantedLogs),
                         [](const ::testing::TestParamInfo<PlantedLog>& info) { return info.param.name; });

TEST(ReportErrorWithoutWindows, LogsTheErrorAndAnswersLeave) {
    testsupport::TempDir dir;
    // With no operator no box can show: the answer is 0, and the line is still logged, with an
    // empty answer word.
    ui::SetOperator(nullptr);
    ::testing::internal::CaptureStderr();
    const int answer = helpers::ReportError(vb::Error(3021, "No current record"), std::nullopt, "Mueve",
                                            dir.File("TSERR.LOG"));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, 0);
    EXPECT_NE(testsupport::ReadFile(dir.File("TSERR.LOG")).find("(3021) No current record Respondió : \r\n"),
              std::string::npos);
}

}  // namespace
