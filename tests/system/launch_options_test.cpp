// The application's command-line options: the start report, and the content back end that
// only a developer build lets a command line choose, with no trust beyond the named file.
#include "system/config/launch_options.h"

#include "support/temp_dir.h"
#include "support/test_https_server.h"

#include <QSslCertificate>

#include <gtest/gtest.h>

namespace system_launch_options_test {

namespace {

// Each test passes a list of arguments to parseLaunchOptions through the fixture's parse, together
// with the settings built here, and then checks the error text and the options that come back. All
// three fields set here are non-empty, so a test can tell whether a command line replaced a field,
// cleared it or left it alone. An unset contentBackend means that no option chose a back end,
// while a set one with an empty baseUrl means that the back end was turned off.
RemoteConfigSettings buildSettings() {
    RemoteConfigSettings settings;
    settings.baseUrl = QStringLiteral("https://content.example.org");
    settings.aiRouteSwitch = QStringLiteral("on");
    settings.extraCaCertificates = {testCaCertificate()};
    return settings;
}

// GoogleTest builds a new fixture for each test, so no test sees files that another one changed.
class LaunchOptionsTest : public ::testing::Test {
protected:
    LaunchOptionsTest() {
        // EXPECT rather than ASSERT, because a fatal assertion returns from its function and
        // cannot be used in a constructor.
        EXPECT_TRUE(m_dir.writeFile(QStringLiteral("ca.pem"), testCaCertificate().toPem()));
        // A readable file with no PEM block, so that its refusal can be told apart from that of an
        // absent file.
        EXPECT_TRUE(m_dir.writeFile(QStringLiteral("not-a-cert.pem"), "hello\n"));
    }
    QString file(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }
    // The list is taken by value so that the program name can be put in front, where a command
    // line carries it. A test of a build for users has to pass false, since the default is a
    // developer build.
    LaunchOptionsResult parse(QStringList arguments, bool developerBuild = true) const {
        arguments.prepend(QStringLiteral("corvell"));
        return parseLaunchOptions(arguments, developerBuild, buildSettings());
    }

private:
    TempDir m_dir;
};

TEST_F(LaunchOptionsTest, WithoutOptionsTheBuildsBackEndIsUsedAndNothingIsReported) {
    // The toolkit's own arguments are left alone.
    const LaunchOptionsResult result =
        parse({QStringLiteral("-platform"), QStringLiteral("offscreen")}, false);
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_FALSE(result.options.reportStart);
    EXPECT_FALSE(result.options.contentBackend);
}

TEST_F(LaunchOptionsTest, TheStartReportIsAcceptedByEveryBuild) {
    for (const bool developer : {false, true}) {
        const LaunchOptionsResult result = parse({QStringLiteral("--report-start")}, developer);
        EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        EXPECT_TRUE(result.options.reportStart);
    }
}

TEST_F(LaunchOptionsTest, TheBackEndTakesTheAddressAndOnlyTheNamedAuthority) {
    const QString ca = file("ca.pem");
    // A value may follow its option as the next argument or be joined to it with "="; both forms
    // must give the same settings.
    const QStringList forms[] = {
        {QStringLiteral("--developer-content-url"), QStringLiteral("https://127.0.0.1:8443"),
         QStringLiteral("--developer-content-ca"), ca},
        {QStringLiteral("--developer-content-url=https://127.0.0.1:8443"),
         QStringLiteral("--developer-content-ca=") + ca},
    };
    for (const QStringList& arguments : forms) {
        const LaunchOptionsResult result = parse(arguments);
        ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(result.options.contentBackend);
        const RemoteConfigSettings& settings = *result.options.contentBackend;
        EXPECT_EQ(settings.baseUrl, QStringLiteral("https://127.0.0.1:8443"));
        // The build's settings already hold this same certificate, so comparing the whole list
        // also proves replacement: adding the file's authority to the build's would give two
        // entries, not one.
        EXPECT_EQ(settings.extraCaCertificates, QList<QSslCertificate>{testCaCertificate()});
        EXPECT_EQ(settings.aiRouteSwitch, QStringLiteral("on")); // the rest stays the build's
    }
    // Without an authority file, the build's own extra authority is not carried over to
    // another address: only the system's are trusted.
    const LaunchOptionsResult bare =
        parse({QStringLiteral("--developer-content-url"), QStringLiteral("https://localhost")});
    ASSERT_TRUE(bare.options.contentBackend);
    EXPECT_TRUE(bare.options.contentBackend->extraCaCertificates.isEmpty());
}

TEST_F(LaunchOptionsTest, WithoutABackEndNothingIsAddressedOrTrusted) {
    const LaunchOptionsResult result = parse({QStringLiteral("--developer-no-content-backend")});
    ASSERT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    // The option still yields settings, with the address emptied, so the choice of no back end
    // differs from no choice at all.
    ASSERT_TRUE(result.options.contentBackend);
    EXPECT_TRUE(result.options.contentBackend->baseUrl.isEmpty());
    EXPECT_TRUE(result.options.contentBackend->extraCaCertificates.isEmpty());
}

TEST_F(LaunchOptionsTest, UnusableOptionsAreRefusedWithAReason) {
    const QString url = QStringLiteral("--developer-content-url");
    const QString ca = QStringLiteral("--developer-content-ca");
    const struct {
        const char* what;
        QStringList arguments;
        // The row with the authority alone would be refused in a developer build too, but for its
        // missing address. With false here it must name the developer build instead, so that
        // reason takes precedence.
        bool developerBuild;
        const char* reason;
    } cases[] = {
        {"a build for users", {url, QStringLiteral("https://127.0.0.1")}, false, "developer build"},
        {"a build for users, authority alone", {ca, file("ca.pem")}, false, "developer build"},
        {"a build for users, no back end",
         {QStringLiteral("--developer-no-content-backend")},
         false,
         "developer build"},
        {"no back end and an address",
         {QStringLiteral("--developer-no-content-backend"), url, QStringLiteral("https://a.test")},
         true,
         "no other back-end option"},
        {"plain http", {url, QStringLiteral("http://127.0.0.1:8080")}, true, "https://"},
        {"no host", {url, QStringLiteral("https://")}, true, "https://"},
        {"credentials", {url, QStringLiteral("https://user@127.0.0.1")}, true, "https://"},
        {"a query", {url, QStringLiteral("https://127.0.0.1/?a=b")}, true, "https://"},
        {"a fragment", {url, QStringLiteral("https://127.0.0.1/#x")}, true, "https://"},
        {"another scheme", {url, QStringLiteral("file:///etc/passwd")}, true, "https://"},
        {"no value", {url}, true, "needs a value"},
        {"twice",
         {url, QStringLiteral("https://a.test"), url, QStringLiteral("https://b.test")},
         true,
         "twice"},
        {"authority without address", {ca, file("ca.pem")}, true, "needs --developer-content-url"},
        {"missing authority file",
         {url, QStringLiteral("https://127.0.0.1"), ca, file("absent.pem")},
         true,
         "cannot read"},
        {"authority file without certificate",
         {url, QStringLiteral("https://127.0.0.1"), ca, file("not-a-cert.pem")},
         true,
         "no PEM certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const LaunchOptionsResult result = parse(c.arguments, c.developerBuild);
        // An empty error contains none of these fragments, so a command line accepted by mistake
        // fails here as well.
        EXPECT_TRUE(result.error.contains(QString::fromUtf8(c.reason)))
            << result.error.toStdString();
        // A refusal leaves nothing half applied: with a good address and an absent authority file,
        // the address is not kept either, and of two addresses neither wins.
        EXPECT_FALSE(result.options.contentBackend);
    }
}

} // namespace

} // namespace system_launch_options_test
