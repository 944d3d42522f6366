// Group 5 of the self check: conversion defaults of new frames, crop, paste
// and sync.
#pragma once

#include "app/scripted/RunTask.h"

class SelfCheckRun;

RunTask<> conversionDefaultChecks(SelfCheckRun& run);
