// Every record of the host document stream, for both directions.
#pragma once

#include "frame/endian.h"
#include "hoststream/mark_records.h"
#include "hoststream/object_records.h"
#include "hoststream/stream_records.h"
#include "hoststream/style_records.h"
#include "hoststream/table_records.h"
#include "hoststream/text_records.h"
