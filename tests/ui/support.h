#pragma once

// Shared helpers of the window tests live in support/.
