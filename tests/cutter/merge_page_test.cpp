#include "tests/support/FormFixture.h"
