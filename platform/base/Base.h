// The public header of platform/base.
#pragma once

#include "platform/base/CList.h"
#include "platform/base/CString.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Log.h"
#include "platform/base/MessageBox.h"
#include "platform/base/ThreadLocal.h"
#include "platform/base/Types.h"
