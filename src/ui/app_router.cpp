#include "ui/app_router.h"

#include "ui/router.h"
#include "ui/screens/home_screen.h"
#include "ui/widgets/not_found_page.h"

std::unique_ptr<Router> makeAppRouter(StateContainer& container) {
    auto router = std::make_unique<Router>(
        QList<Route>{}, [](const RouteState& state) { return new NotFoundPage(state.location); });
    Router* self = router.get();
    QList<Route> routes{
        {QStringLiteral("/"), {}, [&container, self](const RouteState&) -> QWidget* {
             return new HomeScreen(container, *self);
         }},
    };
    router->setRoutes(std::move(routes));
    return router;
}
