#pragma once

#include <QString>
#include <QVariantMap>

// One move between screens, as a shared widget asks for it.
struct Navigation {
    enum class Kind {
        push,    // put the location on top of the back stack
        go,      // replace the whole back stack with the location
        replace, // replace the top of the back stack (never its first location) with it
        back,    // drop the top of the back stack (nothing when it is the only one)
    };

    Kind kind = Kind::push;
    QString location;
    QVariantMap extra;

    static Navigation pushTo(QString location, QVariantMap extra = {}) {
        return {Kind::push, std::move(location), std::move(extra)};
    }
    static Navigation goTo(QString location) { return {Kind::go, std::move(location), {}}; }
    static Navigation replaceWith(QString location) {
        return {Kind::replace, std::move(location), {}};
    }
    static Navigation back() { return {Kind::back, {}, {}}; }

    bool operator==(const Navigation&) const = default;
};

// What a shared widget needs of the router: one method. Screens hold the router itself; the
// widgets they build get it as a Navigator (or report through signals), so no widget depends on
// the route table or on a screen.
class Navigator {
public:
    virtual ~Navigator() = default;
    virtual void navigate(const Navigation& navigation) = 0;
};
