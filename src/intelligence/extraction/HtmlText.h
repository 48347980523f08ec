#pragma once

#include <QString>
#include <QStringView>

namespace quorvane {

// The plain text of an HTML page or book chapter, in one pass: every tag (comments, doctypes and CDATA
// included, each ending at its first ">") becomes one space, the content of script and style elements
// is dropped, and only "&nbsp;" and "&amp;" are decoded. Never fails; an unterminated tag at the end is
// dropped. The caller normalises the white space.
QString htmlText(QStringView html);

} // namespace quorvane
