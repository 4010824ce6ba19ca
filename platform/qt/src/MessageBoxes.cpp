/*
 * Shows one modal Qt message box for core's text, icon and button choice. The box is titled from
 * core's texts, shows its text as plain text, and turns the pressed button into a core answer.
 */
#include <bolthold/platform/qt/MessageBoxes.h>

#include <bolthold/core/Texts.h>

#include <QApplication>
#include <QMessageBox>

namespace bolthold::platform {

core::Answer QtMessageBoxes::Show(std::string_view text, core::Icon icon, core::Buttons buttons)
{
    QMessageBox::Icon boxIcon = QMessageBox::NoIcon;
    switch (icon) {
    case core::Icon::None:
        boxIcon = QMessageBox::NoIcon;
        break;
    case core::Icon::Information:
        boxIcon = QMessageBox::Information;
        break;
    case core::Icon::Exclamation:
        // Core's Exclamation icon maps to Qt's Warning icon.
        boxIcon = QMessageBox::Warning;
        break;
    case core::Icon::Critical:
        boxIcon = QMessageBox::Critical;
        break;
    }
    const bool yesNo = buttons == core::Buttons::YesNo;
    // Texts use CR LF line breaks; a label shows a lone CR as a glyph.
    QString shownText = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    shownText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));

    const std::string_view title = core::texts::MessageTitle;
    // The box is parented to the active window when there is one, so it opens over that window.
    QMessageBox box(boxIcon, QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())), shownText,
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    if (yesNo) {
        // Enter picks Yes, and Escape picks No.
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
    }
    // ApplicationModal blocks input to every window of the program, not only the parent, while
    // exec runs.
    box.setWindowModality(Qt::ApplicationModal);
    const int answer = box.exec();
    // An Ok box answers Ok however it was closed.
    if (!yesNo)
        return core::Answer::Ok;
    return answer == QMessageBox::Yes ? core::Answer::Yes : core::Answer::No;
}

} // namespace bolthold::platform
