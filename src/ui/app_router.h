#pragma once

#include <memory>

class Router;
class StateContainer;

// The route table of the application.
std::unique_ptr<Router> makeAppRouter(StateContainer& container);
