// Helpers shared by the stored-object tests: raised-error capture and text forms.
#pragma once

#include "LibCore/error/overror.h"
#include "LibObject/object/ovobject.h"
#include "LibObject/object/ovserialisation.h"
#include "tests/common/raisedcapture.h"
#include "tests/common/readobject.h"

#include <memory>
#include <sstream>
#include <string>

namespace OvDbTest {

using namespace Omvari;

using OvTest::catchRaised;
using OvTest::Raised;

using OvTest::readAs;
using OvTest::textOf;

} // namespace OvDbTest
