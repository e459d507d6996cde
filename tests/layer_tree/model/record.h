#pragma once
struct Record {};
