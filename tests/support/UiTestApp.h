// The application object of the UI tests: one CWinApp for the whole test program, made before the
// first test and ended after the last (offscreen Qt).
#pragma once

#include <functional>

#include "platform/thread/ThreadTypes.h"

class CWinApp;

CWinApp* TestApp();
// What the test application's PreTranslateMessage does (empty: nothing).
void SetTestPreTranslate(std::function<int(MSG*)> hook);
