// The application object of the UI tests: one CWinApp for the whole test program, made before the
// first test and ended after the last (offscreen Qt).
#pragma once

class CWinApp;

CWinApp* TestApp();
