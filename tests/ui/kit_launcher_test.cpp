/*
 * Checks what opening a link does when the launcher takes the address, turns it down or fails. A
 * recording launcher installed in the fixture's container notes what was opened, and a small shown
 * window stands for the view that asks. Flags on the launcher pick the outcome, and a notice found
 * among the window's children is the visible result. Two plain cases follow, for the feedback mail
 * address and for a page's side padding.
 */
#include "core/data/l10n/i18n.h"
#include "system/config/legal_urls.h"
#include "ui/kit/page_max_width.h"
#include "ui/platform/uri_helper.h"
#include "ui/widgets/floating_notice.h"

#include "kit_fixture.h"
#include "support/recording_launcher.h"

#include <QUrlQuery>

namespace ui_kit_launcher_test {

namespace {

class KitLauncherTest : public KitFixture {
protected:
    // The base set-up runs first, so the preference override is in place before the launcher is
    // installed. The window must be shown, as a notice is expected only for a view on screen.
    void SetUp() override {
        KitFixture::SetUp();
        m_launcher = installRecordingLauncher(m_container);
        m_window.resize(600, 400);
        m_window.show();
    }
    FloatingNotice* notice() { return m_window.findChild<FloatingNotice*>(); }

    std::shared_ptr<RecordingLauncher> m_launcher;
    QWidget m_window;
};

} // namespace

TEST_F(KitLauncherTest, OpensOnlyWebAndMailAddresses) {
    const QList<std::pair<QString, bool>> cases{
        {"https://example.org/a", true},      {"http://example.org", true},
        {"mailto:someone@example.org", true}, {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},        {"tel:+4912345", false},
        {"example.org/no-scheme", false},     {"HTTPS://example.org", true},
    };
    // One launcher serves all rows, so its record is emptied first; otherwise the counts would add
    // up. The upper-case HTTPS row passes because QUrl lower-cases the scheme.
    for (const auto& [address, opens] : cases) {
        m_launcher->opened.clear();
        waitFor(UriHelper::launchWithFallback(&m_window, m_container, QUrl(address),
                                              QStringLiteral("en")));
        EXPECT_EQ(m_launcher->opened.size(), opens ? 1 : 0) << address.toStdString();
        EXPECT_EQ(notice(), nullptr) << address.toStdString();
    }
}

TEST_F(KitLauncherTest, FailureShowsTheNoticeWhileTheViewIsOnScreen) {
    for (const QString& lang : {QStringLiteral("tr"), QStringLiteral("en"), QStringLiteral("de")}) {
        m_launcher->answer = false;
        waitFor(UriHelper::launchWithFallback(&m_window, m_container,
                                              legal_urls::privacyPolicyUri(), lang));
        ASSERT_NE(notice(), nullptr);
        EXPECT_EQ(notice()->text(), i18n::t("ui.error_link", lang));
        // Deleting the notice takes it out of the window's children, so the next round can find
        // only a new one.
        delete notice();
    }
    m_launcher->fail = true;
    waitFor(UriHelper::launchWithFallback(&m_window, m_container, legal_urls::privacyPolicyUri(),
                                          QStringLiteral("en")));
    ASSERT_NE(notice(), nullptr);
    EXPECT_EQ(notice()->text(), QStringLiteral("Could not open link."));
    delete notice();

    // A view that has left the screen fails silently.
    m_window.hide();
    // The launcher is still set to fail here, so the missing notice comes from the hidden window
    // and not from a launch that worked.
    waitFor(UriHelper::launchWithFallback(&m_window, m_container, legal_urls::privacyPolicyUri(),
                                          QStringLiteral("en")));
    EXPECT_EQ(notice(), nullptr);
}

TEST_F(KitLauncherTest, FeedbackAddressCarriesTheSubject) {
    const QUrl mail = legal_urls::feedbackMailUri();
    EXPECT_EQ(mail.scheme(), QStringLiteral("mailto"));
    EXPECT_EQ(mail.path(), legal_urls::feedbackEmail());
    EXPECT_EQ(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded),
              QStringLiteral("Corvell App Feedback"));
    EXPECT_TRUE(i18n::t("ui.feedback_fallback", "en").contains(legal_urls::feedbackEmail()));
    EXPECT_EQ(legal_urls::privacyPolicyUri().scheme(), QStringLiteral("https"));
}

TEST_F(KitLauncherTest, PageMaxWidthPadsOnlyWideParents) {
    // The child gets at most 1200 pixels: a parent of 1600 leaves 400 over, 200 on each side,
    // while 1000 and 1200 leave nothing to share out.
    for (const auto& [width, pad] : QList<std::pair<int, int>>{{1000, 0}, {1200, 0}, {1600, 200}}) {
        auto* child = new QWidget();
        PageMaxWidth page(child);
        page.resize(width, 100);
        page.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(child->x(), pad) << width;
        EXPECT_EQ(child->width(), width - 2 * pad) << width;
    }
}

} // namespace ui_kit_launcher_test
