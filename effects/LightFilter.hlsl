// ライト's box passes: the object's coverage (or the transparency around it) boxed vertically and tinted,
// then boxed horizontally; radius `range`, texels outside the source transparent. The expanding passes
// grow their output by `growth` on each side.
#include "Common.hlsli"

Texture2D<float4> texture0 : register(t0);
cbuffer Constant : register(b0) {
    float4 color;
    int range;
    float divive;
    int2 growth;  // the expanding passes' growth on each side: the box round p - growth
};

float4 expandHorizontal(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = -range; k <= range; ++k) sum += loadTexel(texture0, p + int2(k - growth.x, 0));
    return divive * sum;
}

float4 expandVertical(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float sum = 0;
    [loop] for (int k = -range; k <= range; ++k) sum += loadTexel(texture0, p + int2(0, k - growth.y)).a;
    return color * (divive * sum);
}

float4 horizontal(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 sum = float4(0, 0, 0, 0);
    [loop] for (int k = -range; k <= range; ++k) sum += loadTexel(texture0, p + int2(k, 0));
    return divive * sum;
}

float4 verticalCoverage(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float sum = 0;
    [loop] for (int k = -range; k <= range; ++k) sum += loadTexel(texture0, p + int2(0, k)).a;
    return color * (divive * sum);
}

float4 verticalTransparency(float4 position : SV_Position) : SV_Target0 {
    int2 p = int2(position.xy);
    float sum = 0;
    [loop] for (int k = -range; k <= range; ++k) sum += 1 - loadTexel(texture0, p + int2(0, k)).a;
    return color * (divive * sum);
}
