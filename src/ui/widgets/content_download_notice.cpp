/*
 * Builds a tinted strip with an icon, a message and a retry button, and moves the button between
 * two grid cells as room allows. The constructor creates the parts, then setLang fills in the
 * words and places the button, and applyColors draws the icon. Later resizes and language changes
 * go through placeButton again, while a palette change goes through applyColors. The button's
 * click is passed straight on as retryRequested, so the download itself is left to whoever
 * listens.
 */
#include "ui/widgets/content_download_notice.h"

#include "core/text/texts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/material_icon.h"
#include "ui/kit/text_label.h"
#include "ui/theme/app_theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>

namespace {

constexpr int iconSize = 20;

} // namespace

ContentDownloadNotice::ContentDownloadNotice(const QString& lang, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("contentDownloadNotice"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(12, 8, 8, 8);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(6);
    m_grid->setColumnStretch(1, 1);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(iconSize, iconSize);
    m_grid->addWidget(m_icon, 0, 0, Qt::AlignVCenter);
    m_text = makeTextLabel(QString(), TextStyle{13, QFont::DemiBold, QColor()},
                           TextLabel::Tone::text, TextLabel::Wrap::wrapWords, this);
    m_text->setObjectName(QStringLiteral("contentDownloadNoticeText"));
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->addWidget(m_text, 0, 1, Qt::AlignVCenter);
    m_retry = new ActionButton(ActionButton::Look::outlined, QString(), QString(), false, this);
    m_retry->setObjectName(QStringLiteral("contentDownloadRetry"));
    connect(m_retry, &ActionButton::clicked, this, &ContentDownloadNotice::retryRequested);
    // Runs after the grid, label and button exist, because it writes to both and then measures
    // them. It also puts the button into the grid for the first time.
    setLang(lang);
    applyColors();
}

void ContentDownloadNotice::placeButton() {
    // Beside the text while the text fits on one line next to it, else under the text: a long
    // word is never cut.
    const QMargins margins = m_grid->contentsMargins();
    // The width one row needs: 64 fixed pixels (12 + 20 + 10 + 4 + 10 + 8) plus the text and the
    // button. With a text of 220 and a button of 90 that is 374, so a notice 373 wide puts the
    // button underneath.
    const int beside = margins.left() + iconSize + m_grid->horizontalSpacing() +
                       m_text->fontMetrics().horizontalAdvance(m_text->text()) + 4 +
                       m_grid->horizontalSpacing() + m_retry->sizeHint().width() + margins.right();
    const bool under = width() < beside;
    // The indexOf test lets the first call through: m_buttonUnder starts as false, which could
    // match although the button is in no cell yet.
    if (m_buttonUnder == under && m_grid->indexOf(m_retry) >= 0) {
        return;
    }
    m_buttonUnder = under;
    m_grid->removeWidget(m_retry);
    if (under) {
        m_grid->addWidget(m_retry, 1, 1, Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        m_grid->addWidget(m_retry, 0, 2, Qt::AlignVCenter);
    }
}

void ContentDownloadNotice::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeButton();
}

void ContentDownloadNotice::setLang(const QString& lang) {
    m_text->setText(Texts{.en = QStringLiteral("Content could not be downloaded."),
                          .tr = QStringLiteral("İçerik indirilemedi."),
                          .de = QStringLiteral("Inhalte konnten nicht heruntergeladen werden.")}
                        .in(lang, Texts::Fallback::turkish));
    m_retry->setLabel(Texts{.en = QStringLiteral("Try Again"),
                            .tr = QStringLiteral("Tekrar Dene"),
                            .de = QStringLiteral("Erneut versuchen")}
                          .in(lang, Texts::Fallback::turkish));
    m_retry->setAccessibleDescription(m_text->text());
    // New words change the width of both text and button, so the choice of row is made again
    // without waiting for a resize.
    placeButton();
}

QString ContentDownloadNotice::text() const {
    return m_text->text();
}

void ContentDownloadNotice::paintEvent(QPaintEvent*) {
    const AppTheme& theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(AppTheme::withOpacity(theme.error, 0.35), 1));
    painter.setBrush(AppTheme::withOpacity(theme.error, theme.isDark ? 0.16 : 0.08));
    // The half-pixel inset centres the one-pixel outline on the pixels and keeps it inside the
    // widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void ContentDownloadNotice::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        applyColors();
    }
    QWidget::changeEvent(event);
}

void ContentDownloadNotice::applyColors() {
    const AppTheme& theme = AppTheme::of(this);
    // The tint of paintEvent laid over the theme background, so the icon colour is chosen against
    // the ground the user sees. The opacities 0.16 and 0.08 must stay equal to those in
    // paintEvent.
    const QColor ground = AppTheme::over(
        AppTheme::withOpacity(theme.error, theme.isDark ? 0.16 : 0.08), theme.background);
    m_icon->setPixmap(material_icon::icon(QStringLiteral("cloud_off"), iconSize,
                                          theme.readableOn(theme.error, ground))
                          .pixmap(iconSize, iconSize));
    update();
}
