#pragma once

#include <bolthold/platform/win32/Windows.h>

#include <initializer_list>
#include <string>

namespace bolthold::platform::win32 {

// One copy of the program per user session: a named mutex in the session's namespace
// ("Local\..."), held as long as this object lives.
class SingleInstance
{
public:
    explicit SingleInstance(const std::wstring& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another holder of the name was there first, or when the name is taken by something
    // that is not a mutex. A mutex that cannot be made for want of resources does not keep the user out.
    bool First() const { return standing_ == Standing::First; }
    // Something other than a mutex (an event, say) holds the name: whether another copy runs cannot be
    // told, and this one must not run beside it.
    bool NameTaken() const { return standing_ == Standing::NameTaken; }

private:
    enum class Standing { First, Another, NameTaken };
    HANDLE mutex_ = nullptr;
    Standing standing_ = Standing::First;
};

// Brings the shown window of one of these classes (another copy's), with the box it may be
// showing, to the front. False when there is none, or the system refused to bring it forward.
bool ActivateRunningCopy(std::initializer_list<const wchar_t*> windowClasses);

} // namespace bolthold::platform::win32
