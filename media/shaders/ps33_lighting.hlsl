// The lighting pass: per pixel, ambient light plus up to 8 lights (specular GGX-like term with Fresnel,
// diffuse remainder), directional lights of type 2 shadowed by their moment shadow maps.
Texture2D<float4> normalBuffer : register(t0);
Texture2D<float> depthBuffer : register(t1);
Texture2D<float2> shadow0 : register(t2);
Texture2D<float2> shadow1 : register(t3);
Texture2D<float2> shadow2 : register(t4);
Texture2D<float2> shadow3 : register(t5);
Texture2D<float2> shadow4 : register(t6);
Texture2D<float2> shadow5 : register(t7);
Texture2D<float2> shadow6 : register(t8);
Texture2D<float2> shadow7 : register(t9);
SamplerState sampler0 : register(s0);

// The 48-byte light record; the float3 fields that follow a scalar are spelled as scalars so that every
// backend can hold the packing.
struct Light {
    int type;
    float posX, posY, posZ;
    float4 col;
    float range;
    float depth;
    float2 dummy;
};

cbuffer Constant : register(b0) {
    row_major float4x4 projection[8];  // pixel (x, y, depth, 1) to the shadow map of each light
    Light source[8];
    int lightNum;
    float ambientR, ambientG, ambientB;
};

// The mean stored depth and squared depth around uv, filtered with (1, 4, 6, 4, 1)² / 256 over the texel
// offsets -2 to 2 (immediate offsets, so that the maps need no size query).
#define MOBRIX_SHADOW_ROW(j, weight)                                                               \
    sum += (map.Sample(sampler0, uv, int2(-2, j)) + 4 * map.Sample(sampler0, uv, int2(-1, j)) +    \
            6 * map.Sample(sampler0, uv, int2(0, j)) + 4 * map.Sample(sampler0, uv, int2(1, j)) +  \
            map.Sample(sampler0, uv, int2(2, j))) *                                                \
           weight

float2 shadowMoments(Texture2D<float2> map, float2 uv) {
    float2 sum = float2(0, 0);
    MOBRIX_SHADOW_ROW(-2, 1);
    MOBRIX_SHADOW_ROW(-1, 4);
    MOBRIX_SHADOW_ROW(0, 6);
    MOBRIX_SHADOW_ROW(1, 4);
    MOBRIX_SHADOW_ROW(2, 1);
    return sum / 256;
}

float2 shadowMomentsOf(int index, float2 uv) {
    switch (index) {
        case 0: return shadowMoments(shadow0, uv);
        case 1: return shadowMoments(shadow1, uv);
        case 2: return shadowMoments(shadow2, uv);
        case 3: return shadowMoments(shadow3, uv);
        case 4: return shadowMoments(shadow4, uv);
        case 5: return shadowMoments(shadow5, uv);
        case 6: return shadowMoments(shadow6, uv);
        default: return shadowMoments(shadow7, uv);
    }
}

// 1 where the pixel is lit by light `index`, falling towards 0 inside its shadow.
float shadowFactor(int index, float4 pixel) {
    float4 carried = mul(projection[index], pixel);
    carried /= carried.w;
    float2 moments = shadowMomentsOf(index, carried.xy * 0.5 + 0.5);
    float d = carried.z;
    if (d < moments.x) return 1;
    float variance = saturate(moments.y - moments.x * moments.x + 0.0001);
    float e = d - moments.x;
    return variance / (variance + e * e);
}

// v divided by its length; a zero vector stays zero, so a surface without a normal takes only the ambient
// light and no NaN reaches the frame.
float3 normalizeOrZero(float3 v) {
    float lengthSquared = dot(v, v);
    return lengthSquared > 0 ? v * rsqrt(lengthSquared) : float3(0, 0, 0);
}

float4 main(float4 position : SV_Position, float4 ray : NORMAL) : SV_Target0 {
    int2 p = int2(position.xy);
    float4 n = normalBuffer.Load(int3(p, 0));
    if (n.w < 0) discard;
    float3 N = normalizeOrZero(n.xyz);
    float r = (1 - n.w) * (1 - n.w);
    // Floored at what a gloss of 0.99 gives: at a2 = 0 the distribution term is 0/0 where N.H rounds to 1,
    // and a NaN there would be spread by every later filter.
    float a2 = max(r * r, 1e-8);
    float3 V = normalizeOrZero(ray.xyz);
    float4 pixel = float4(position.xy, depthBuffer.Load(int3(p, 0)), 1);

    float3 light = float3(ambientR, ambientG, ambientB);
    for (int i = 0; i < min(lightNum, 8); ++i) {
        int type = source[i].type;
        if (type != 1 && type != 2) continue;
        float3 L = float3(source[i].posX, source[i].posY, source[i].posZ);
        float3 H = normalizeOrZero(V + L);
        float F = 0.04 + 0.96 * pow(1 - saturate(dot(H, L)), 5);
        float NL = saturate(dot(N, L));
        float NH = saturate(dot(N, H));
        float NV = saturate(dot(N, V));
        float q = NH * NH * (a2 - 1) + 1;
        float D = a2 / (q * q);
        float G = 0.5 / (NL * sqrt(NV * NV * (1 - a2) + a2) + NV * sqrt(NL * NL * (1 - a2) + a2) + 0.00001);
        float3 contribution = source[i].col.rgb * (D * G * F + (1 - F)) * NL;
        if (type == 2) contribution *= shadowFactor(i, pixel);
        light += contribution;
    }
    // A sharp highlight can still exceed what the half-float targets hold; the largest finite half keeps
    // infinity out of the frame.
    return float4(min(light, 65504.0), 0);
}
