/*
 * Declares an abstract opener of web addresses, which callers hold and pass a QUrl, and the
 * desktop browser that implements it.
 */
#pragma once

#include <QUrl>

#include <bolthold/platform/ProductPage.h>

namespace bolthold::platform {

class Browser
{
public:
    virtual ~Browser() = default;
    virtual bool Open(const QUrl& url) = 0;
};

// The desktop's web browser.
class QtBrowser final : public Browser
{
public:
    bool Open(const QUrl& url) override;
};

} // namespace bolthold::platform
