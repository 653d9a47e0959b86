/*
 * Fills one named marker of a page in place and leaves the page as it is when the marker is absent
 * or incomplete.
 */
#include "page/pagetemplate.h"

namespace PageTemplate {

void expand(QString &page, const QString &name, const QString &value)
{
    const QString key = QLatin1String("<!--TEMPLATE:") + name;
    const qsizetype start = page.indexOf(key);
    if (start < 0)
        return;
    const qsizetype end = page.indexOf(QLatin1String("-->"), start);
    if (end < 0)
        return;
    const qsizetype bar = page.indexOf(QLatin1Char('|'), start);
    // The bar must lie inside this marker, not in the page text behind it.
    if (!(bar > 0 && bar < end && start < end))
        return;
    // From the right, so that the earlier positions stay valid.
    page.remove(end, 3);
    page.replace(bar, 1, value);
    page.remove(start, key.size());
}

} // namespace PageTemplate
