// A coloured vertex with its normal turned into the world and the shininess beside it.
#include "Vertex.hlsli"

struct Output {
    float4 position : SV_Position;
    float4 normal : NORMAL;
    float4 color : COLOR;
};

Output main(float4 position : POSITION, float4 normal : NORMAL, float4 color : COLOR) {
    Output o;
    o.position = mul(projection, position);
    o.normal = worldNormal(normal);
    o.color = float4(color.rgb * color.a, color.a) * alpha;
    return o;
}
